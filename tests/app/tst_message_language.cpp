// Messages that managers, providers and services make for the screens come
// in the interface's language; what a server says itself stays as it is.
#include "app/KeychainManager.h"
#include "app/LanguageManager.h"
#include "cast/CastDevice.h"
#include "parental/PINOverlayManager.h"
#include "providers/http/InputLimits.h"
#include "providers/m3u/M3UError.h"
#include "providers/stalker/StalkerAPI.h"
#include "providers/xtream/APIError.h"
#include "providers/xtream/XtreamAccountInfo.h"
#include "recording/RecordingFiles.h"
#include "sources/Server.h"
#include "sources/ServerExportImportManager.h"
#include "sources/ServerManager.h"
#include "sources/SourceManager.h"
#include "subtitles/OpenSubtitlesAuth.h"
#include "subtitles/OpenSubtitlesProvider.h"

#include <QJsonObject>
#include <QScopeGuard>

#include <QtTest>

using namespace kalvane;

// QtTest runs each slot once for each row its "_data" partner adds. The language manager is shared
// by the whole process, so a language set for one row stays until something sets another. The
// three pairs handle this differently: messages_data() switches it while building rows, dates()
// sets it for each row and puts English back, and localeFollowsLanguage() never touches it.
class TestMessageLanguage : public QObject
{
    Q_OBJECT

private slots:
    void messages_data();
    void messages();
    void dates_data();
    void dates();
    void localeFollowsLanguage_data();
    void localeFollowsLanguage();
};

// The texts are made here and not in messages(), because each one depends on the language that is
// current when it is made. The rows then carry finished strings to compare.
void TestMessageLanguage::messages_data()
{
    using M = ServerExportImportManager;
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("expected");

    // The prompt is read from an overlay that lives only for this call, and the lambda returns its
    // own copy of the text. The empty callback is enough, since no PIN is ever entered.
    const auto pin = [] {
        PINOverlayManager overlay(nullptr);
        overlay.show(QStringLiteral("c1"), QStringLiteral("Kids"), [] {});
        return overlay.prompt();
    };
    // A row holds a function instead of a ready string, so that the text can be made again after
    // each language switch. The expected texts are UTF-8 literals.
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
        // Provider errors; the server's own words are kept.
        {"xtream auth", [] { return APIError::authFailed().description(); }, "Authentication failed",
         "Prijava nije uspjela"},
        {"xtream server words", [] { return APIError::serverError(QStringLiteral("Account banned")).description(); },
         "Server error: Account banned", "Pogreška poslužitelja: Account banned"},
        {"stalker token", [] { return StalkerAPIError(StalkerAPIError::Kind::tokenExpired).description(); },
         "Token expired", "Token je istekao"},
        {"m3u not a playlist", [] { return M3UError::notAPlaylist().description(); }, "Not a playlist.",
         "Ovo nije popis kanala."},
        {"m3u encoding", [] { return M3UError::invalidEncoding().description(); },
         "Could not decode M3U file. Invalid text encoding.",
         "M3U datoteka se ne može dekodirati. Kodiranje teksta nije ispravno."},
        {"reply limit", [] { return InputLimitError(InputLimitError::Kind::replyTooLarge, 64 * 1024 * 1024).description(); },
         "The server's reply is larger than 64 MB and was refused.", "Odgovor poslužitelja veći je od 64 MB i odbijen je."},
        {"server record", [] {
             // A numeric id where text is expected makes fromJson() throw, and the exception's
             // description is the message under test.
             try {
                 Server::fromJson(QJsonObject{{QStringLiteral("id"), 5}}, QDateTime());
             } catch (const DecodingError &e) {
                 return e.description();
             }
             // Reached only if nothing was thrown. The empty string matches neither expected text,
             // so a record that is wrongly accepted fails in both languages.
             return QString();
         },
         "The data couldn’t be read because it isn’t in the correct format (key \"id\": expected text).",
         "Podaci se ne mogu pročitati jer nisu u ispravnom obliku (ključ „id”: očekivan je tekst)."},
        {"server error", [] { return ServerError(ServerError::Kind::noContentAvailable).description(); },
         "No content loaded from server", "S poslužitelja nije učitan nikakav sadržaj"},
        {"catch-up", [] { return SourceManagerError(SourceManagerError::catchupNotSupported).description(); },
         "Catch-up not supported for this source", "Ovaj izvor ne podržava arhivu"},
        // Subtitle service, secrets, recordings, casting.
        {"subtitle limit", [] { return OSProviderError(OSProviderError::Kind::downloadLimitReached).description(); },
         "Daily download limit reached (5/day for free accounts)",
         "Dosegnuto je dnevno ograničenje preuzimanja (5 dnevno za besplatne račune)"},
        {"subtitle server", [] { return OSProviderError(OSProviderError::Kind::serverError, QString(), 503).description(); },
         "Server error: 503", "Pogreška poslužitelja: 503"},
        {"keychain", [] { return KeychainError(KeychainError::Kind::saveError, KeychainError::kNotAvailable).description(); },
         "Keychain save failed: -25291", "Spremanje u spremište lozinki nije uspjelo: -25291"},
        {"recordings folder", [] {
             // /dev/null is a device and not a folder, so nothing can be created beneath it,
             // whatever rights the test runs with. The reason comes back through the error
             // pointer.
             QString error;
             RecordingFiles(QStringLiteral("/dev/null/rec")).createOutputFile(QStringLiteral("a.ts"), &error);
             return error;
         },
         "The recordings folder could not be created: /dev/null/rec", "Mapa za snimke ne može se stvoriti: /dev/null/rec"},
        {"cast soap", [] { return DLNAError::soapError(500).errorDescription(); }, "SOAP error: 500", "SOAP pogreška: 500"},
        {"cast transport", [] { return DLNAError::avTransportNotFound().errorDescription(); },
         "AVTransport not found on device", "Uređaj nema uslugu AVTransport"},
    };
    // Each entry becomes two test rows, such as "pin prompt en" and "pin prompt hr".
    for (const Row &row : rows) {
        for (const char *language : {"en", "hr"}) {
            // This has to come before row.make() below. Set afterwards, the message would still be
            // in the language of the previous pass.
            LanguageManager::shared()->setLanguage(QString::fromLatin1(language));
            // The expected text goes through fromUtf8() because the Croatian has letters outside
            // Latin-1. qstrcmp() compares the characters, where == on two char pointers would
            // compare addresses.
            QTest::addRow("%s %s", row.name, language)
                << QString::fromLatin1(language) << row.make()
                << QString::fromUtf8(qstrcmp(language, "en") == 0 ? row.en : row.hr);
        }
    }
}

// The language column is not fetched, because the message was already fixed when its row was
// built. It is there only to show in which language a row was made.
void TestMessageLanguage::messages()
{
    QFETCH(QString, message);
    QFETCH(QString, expected);
    QCOMPARE(message, expected);
}

// The kind picks the branch in dates(): "account" and "account none" format an account's expiry
// date, with and without a date set, and "server" formats a server's.
void TestMessageLanguage::dates_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("expected");

    QTest::newRow("account en") << "en" << "account" << "17 Dec 2026";
    QTest::newRow("account hr") << "hr" << "account" << "17. pro 2026.";
    QTest::newRow("account unknown en") << "en" << "account none" << "Unknown";
    QTest::newRow("account unknown hr") << "hr" << "account none" << "Nepoznato";
    // An English system writes the short date its own way.
    const bool englishSystem = QLocale::system().language() == QLocale::English;
    // An empty expected text means that the exact form depends on the machine, so dates() then
    // checks only that some date was written.
    QTest::newRow("server en") << "en" << "server" << (englishSystem ? QString() : QStringLiteral("17/12/2026"));
    QTest::newRow("server hr") << "hr" << "server" << "17. 12. 2026.";
}

// Formats the same date through an account or a server, after switching the shared manager to the
// row's language.
void TestMessageLanguage::dates()
{
    QFETCH(QString, language);
    QFETCH(QString, kind);
    QFETCH(QString, expected);
    LanguageManager::shared()->setLanguage(language);
    // A failing QCOMPARE or QVERIFY returns from the function at once, so English is put back by a
    // guard and not by a last line. Otherwise a failed Croatian row would leave its language to
    // whatever runs next.
    auto english = qScopeGuard([] { LanguageManager::shared()->setLanguage(QStringLiteral("en")); });
    // Noon leaves twelve hours to either midnight, so a smaller shift between local time and UTC
    // cannot turn the 17th into another day.
    const QDateTime expiry(QDate(2026, 12, 17), QTime(12, 0), Qt::LocalTime);
    QString text;
    if (kind.startsWith(QLatin1String("account"))) {
        XtreamAccountInfo info;
        // For "account none" the date stays unset, which has to give the translated word for
        // unknown.
        if (kind == QLatin1String("account"))
            info.expiryDate = expiry;
        text = info.formattedExpiryDate();
    } else {
        Server server = Server::create(QStringLiteral("A"), ServerType::xtream, QStringLiteral("u"), expiry);
        server.expiryDate = expiry;
        // A missing date becomes empty text and fails the next check. Without that check, the row
        // whose expected text is empty would pass with no date at all.
        text = server.formattedExpiryDate().value_or(QString());
        QVERIFY(!text.isEmpty());
    }
    // This also skips the default locale check below for that row.
    if (expected.isEmpty())
        return;
    QCOMPARE(text, expected);
    // Everything else that writes dates with the default locale follows too.
    QCOMPARE(QLocale().language(), language == QLatin1String("hr") ? QLocale::Croatian : QLocale::English);
}

// A system locale in the chosen language is kept, so "en" on en_US stays en_US. In any other case
// the language brings its own: "en" on hr_HR gives en_GB, and "hr" on de_DE gives hr_HR. The C
// locale does not count as English here and gives en_GB.
void TestMessageLanguage::localeFollowsLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("system");
    QTest::addColumn<QString>("locale");

    QTest::newRow("english on a C system") << "en" << "C" << "en_GB";
    QTest::newRow("english on an American system") << "en" << "en_US" << "en_US";
    QTest::newRow("english on a Croatian system") << "en" << "hr_HR" << "en_GB";
    QTest::newRow("croatian on an American system") << "hr" << "en_US" << "hr_HR";
    QTest::newRow("croatian on a Croatian system") << "hr" << "hr_HR" << "hr_HR";
    QTest::newRow("croatian on a German system") << "hr" << "de_DE" << "hr_HR";
}

// localeFor() takes the system locale as an argument, so every combination can be tried on any
// machine without changing the shared manager.
void TestMessageLanguage::localeFollowsLanguage()
{
    QFETCH(QString, language);
    QFETCH(QString, system);
    QFETCH(QString, locale);
    QCOMPARE(LanguageManager::localeFor(language, QLocale(system)).name(), locale);
}

// The guiless main creates a QCoreApplication, so the test needs no display. The moc file is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestMessageLanguage)
#include "tst_message_language.moc"
