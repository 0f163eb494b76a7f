// Qt Quick Test over the sidebar and the continue-watching row, with the
// app's composition root on temporary stores and a playlist file as the
// connected source.

#include "model/UserSource.h"
#include "playback/MovieProgressManager.h"
#include "root/AppRoot.h"
#include "sources/SourceManager.h"
#include "support/TempStores.h"
#include "support/TestUtil.h"

#include <QFile>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickStyle>
#include <QtQuickTest>

// A statically linked QML plugin has to be referenced by name. Without this the linker may drop it
// and "import Kalvane" would fail.
Q_IMPORT_QML_PLUGIN(KalvanePlugin)

using namespace kalvane;

// Qt Quick Test calls these slots by name, so they must keep their names and stay slots.
class Setup : public QObject
{
    Q_OBJECT
public slots:
    // The style has to be chosen before any QML that imports Qt Quick Controls is loaded.
    void applicationAvailable() { QQuickStyle::setStyle(QStringLiteral("Basic")); }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        // Each QML test file gets a new engine, which needs the import path, while the stores and
        // the root are built once and shared.
        if (m_root)
            return;
        m_stores = std::make_unique<test::TempStores>();
        AppRoot::Options options;
        // The options point into m_stores, so the stores must outlive the root.
        options.settingsStore = m_stores->settings.get();
        options.secretStore = &m_stores->secrets;
        options.pinIterations = 1000;
        m_root = std::make_unique<AppRoot>(options);

        const QString path = m_stores->dir.filePath(QStringLiteral("list.m3u"));
        QFile f(path);
        if (f.open(QIODevice::WriteOnly)) {
            f.write("#EXTM3U\n");
            const char *groups[] = {"News", "Sport", "Sport", "Kids"};
            int n = 0;
            // Gives four channels, "Ch 1" to "Ch 4": one in News, two in Sport and one in Kids.
            for (const char *g : groups) {
                f.write(QByteArray("#EXTINF:-1 group-title=\"") + g + "\",Ch " + QByteArray::number(++n) + "\n");
                f.write("http:" + QByteArray("/") + "/127.0.0.1:9/" + QByteArray::number(n) + ".ts\n");
            }
            f.close();
        }
        SourceManager *sources = m_root->sourceManager();
        sources->switchSource(UserSource::create("Playlist", SourceType::m3uFile(path), QDateTime::currentDateTimeUtc()));
        test::await(sources->loadContent());

        // Two resume points of this source.
        MovieProgressManager *progress = MovieProgressManager::shared();
        // The positions are 600 of 6000 s, or 10 percent, and 3000 of 6000 s, or 50 percent.
        progress->saveProgress("k1", "First Movie", 600, 6000, std::nullopt,
                               QUrl("http://127.0.0.1:9/movie/1.mp4"), QStringLiteral("1"));
        progress->saveProgress("k2", "Second Movie", 3000, 6000, std::nullopt,
                               QUrl("http://127.0.0.1:9/movie/2.mp4"), QStringLiteral("2"));
        progress->flush();
    }

    // The root goes first because it uses the stores. The members are declared in the order that
    // gives the same sequence on destruction.
    void cleanupTestCase() { m_root.reset(); m_stores.reset(); }

private:
    std::unique_ptr<test::TempStores> m_stores;
    std::unique_ptr<AppRoot> m_root;
};

QUICK_TEST_MAIN_WITH_SETUP(sidebar, Setup)
#include "tst_sidebar_quick.moc"
