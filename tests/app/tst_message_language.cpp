// Messages that managers make for the screens come in the interface's language.
#include "app/LanguageManager.h"
#include "parental/PINOverlayManager.h"
#include "sources/ServerExportImportManager.h"

#include <QtTest>

using namespace kalvane;

class TestMessageLanguage : public QObject
{
    Q_OBJECT

private slots:
    void messages_data();
    void messages();
};

void TestMessageLanguage::messages_data()
{
    using M = ServerExportImportManager;
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("expected");

    const auto pin = [] {
        PINOverlayManager overlay(nullptr);
        overlay.show(QStringLiteral("c1"), QStringLiteral("Kids"), [] {});
        return overlay.prompt();
    };
    struct Row { const char *name; std::function<QString()> make; const char *en; const char *hr; };
    const Row rows[] = {
        {"pin prompt", pin, "PIN for: \"Kids\"", "PIN za: \"Kids\""},
        {"one imported", [] { return M::messageFor(M::ImportResult{M::Success{1}}); }, "Imported 1 server.",
         "Uspješno uvezeno 1 servera."},
        {"two imported", [] { return M::messageFor(M::ImportResult{M::Success{2}}); }, "Imported 2 servers.",
         "Uspješno uvezeno 2 servera."},
        {"duplicates", [] { return M::messageFor(M::ImportResult{M::Duplicate{0, 3}}); },
         "Imported 0 servers, skipped 3 duplicates.", "Uvezeno 0 servera, preskočeno 3 duplikata."},
        {"failure", [] { return M::messageFor(M::ImportResult{M::Failure{QStringLiteral("x")}}); }, "Error: x",
         "Greška: x"},
    };
    for (const Row &row : rows) {
        for (const char *language : {"en", "hr"}) {
            LanguageManager::shared()->setLanguage(QString::fromLatin1(language));
            QTest::addRow("%s %s", row.name, language)
                << QString::fromLatin1(language) << row.make()
                << QString::fromUtf8(qstrcmp(language, "en") == 0 ? row.en : row.hr);
        }
    }
}

void TestMessageLanguage::messages()
{
    QFETCH(QString, message);
    QFETCH(QString, expected);
    QCOMPARE(message, expected);
}

QTEST_GUILESS_MAIN(TestMessageLanguage)
#include "tst_message_language.moc"
