// The reveal in the file manager: org.freedesktop.FileManager1 on the
// private session bus, and the folder fallback when nobody answers.
#include "recording/FileRevealer.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace kalvane;

namespace {
const QString kService = QStringLiteral("org.freedesktop.FileManager1");
const QString kPath = QStringLiteral("/org/freedesktop/FileManager1");

// The class info sets the D-Bus interface name. Without it Qt would derive one from the class
// name, and calls to the FileManager1 interface would find no match.
class FakeFileManager : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    QList<QStringList> shown;
public slots:
    void ShowItems(const QStringList &uris, const QString &) { shown.append(uris); }
    void ShowFolders(const QStringList &, const QString &) {}
};
} // namespace

class TestFileRevealer : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_file;
    QList<QUrl> m_opened;

private slots:
    void initTestCase()
    {
        // A skip in initTestCase() skips the whole class.
        if (!QDBusConnection::sessionBus().isConnected())
            QSKIP("no D-Bus session bus (run under dbus-run-session)");
        // Otherwise the fake could not take the name, and the fallback rows would find someone
        // answering.
        if (QDBusConnection::sessionBus().interface()->isServiceRegistered(kService).value())
            QSKIP("a real file manager owns the name on this bus");
        // Spaces and both kinds of quotes, to check that the name survives the trip to a URI.
        m_file = m_dir.filePath(QStringLiteral("it's \"x\".ts"));
        QFile f(m_file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("x");
    }

    void fileManagerSelectsTheFile()
    {
        FakeFileManager fake;
        // A second, separately named connection, so the fake sits on the bus as a client apart
        // from sessionBus().
        QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-fm"));
        QVERIFY(bus.registerObject(kPath, &fake, QDBusConnection::ExportAllSlots));
        QVERIFY(bus.registerService(kService));

        m_opened.clear();
        FileRevealer revealer([this](const QUrl &u) { m_opened.append(u); return true; });
        QSignalSpy spy(&revealer, &FileRevealer::shown);
        revealer.showItem(m_file);
        // The fake lives in this thread, so its slot runs only while the event loop turns, which
        // QTRY_COMPARE does.
        QTRY_COMPARE(spy.size(), 1);
        // The second argument is true when the file manager took the request and false on the
        // folder fallback.
        QCOMPARE(spy[0][1].toBool(), true);
        // Other tests on the same bus may show their files too.
        QVERIFY(fake.shown.contains(QStringList{QUrl::fromLocalFile(m_file).toString()}));
        QVERIFY(m_opened.isEmpty());

        // The name must be free again, or the fallback rows would not see an unanswered bus.
        bus.unregisterService(kService);
        bus.unregisterObject(kPath);
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-fm"));
    }

    void withoutAFileManagerTheFolderOpens_data()
    {
        QTest::addColumn<bool>("fileExists");
        QTest::newRow("file exists") << true;
        QTest::newRow("file missing") << false;
    }
    void withoutAFileManagerTheFolderOpens()
    {
        QFETCH(bool, fileExists);
        m_opened.clear();
        FileRevealer revealer([this](const QUrl &u) { m_opened.append(u); return true; });
        QSignalSpy spy(&revealer, &FileRevealer::shown);
        // Both paths lie directly in m_dir, so either row must open that same folder, even when
        // the file itself is gone.
        revealer.showItem(fileExists ? m_file : m_dir.filePath("gone.ts"));
        QTRY_COMPARE(spy.size(), 1);
        QCOMPARE(spy[0][1].toBool(), false);
        QCOMPARE(m_opened, QList<QUrl>{QUrl::fromLocalFile(m_dir.path())});
    }
};

QTEST_GUILESS_MAIN(TestFileRevealer)
#include "tst_file_revealer.moc"
