/*
 * Drives the overlay, search and account view models through Qt Test, with HTTP answered by a
 * local fixture server and settings and secrets kept in temporary stores. The overlay and
 * formatting tests need no network. The search tests build an Env, which seeds the stores, waits
 * for the auth object to restore, then connects provider, manager and model. From there a test
 * sets routes, calls the model and polls with QTRY macros, because replies and timed steps arrive
 * through the event loop. The server and its routes outlive a single test, so a test sets the
 * routes it depends on.
 */
#include "app/KeychainManager.h"
#include "app/LanguageManager.h"
#include "subtitles/OpenSubtitlesAuth.h"
#include "subtitles/OpenSubtitlesProvider.h"
#include "subtitles/SubtitleManager.h"
#include "ui/subtitles/OnlineSubtitleSearchModel.h"
#include "ui/subtitles/SubtitleAccountModel.h"
#include "ui/subtitles/SubtitleOverlayModel.h"
#include "ui/subtitles/SubtitleResultFormat.h"

#include "support/FakeClock.h"
#include "support/FixtureServer.h"
#include "support/TempStores.h"
#include "support/TestUtil.h"

#include <QSignalSpy>
#include <QtTest>

using namespace kalvane;
using namespace kalvane::test;

namespace {
// Expected texts go through the same lookup as the app, so comparisons hold whichever interface
// language is active.
QString L(const char *key) { return LanguageManager::shared()->localized(QString::fromLatin1(key)); }

// Builds a search reply with one result. The name is pasted in unescaped, so it must not contain
// quotes or backslashes. The id 7 is what downloadingId() later reports as "7".
QByteArray searchReply(const QString &fileName)
{
    return QStringLiteral(R"({"data":[{"id":"7","attributes":{"language":"hr","files":[{"file_id":7,"file_name":"%1"}]}}]})")
        .arg(fileName)
        .toUtf8();
}
} // namespace

// Qt Test runs the private slots in order of declaration; a slot ending in _data supplies the rows
// for the slot of the same name.
class TestSubtitleViewModels : public QObject
{
    Q_OBJECT
private slots:
    // A failure here makes Qt Test skip the remaining tests, which is right since the server is
    // needed for the search tests.
    void initTestCase() { QVERIFY(server.listen()); }

    // --- overlay -------------------------------------------------------
    void textSize_data()
    {
        QTest::addColumn<double>("height");
        QTest::addColumn<bool>("autoScale");
        QTest::addColumn<double>("size");
        // The scale is height / 720, held between 0.5 and 4. At 1080 it is 1.5, so 24 becomes 36;
        // at 300 it would be 0.417, so the lower bound gives 12.
        QTest::newRow("720") << 720.0 << true << 24.0;
        QTest::newRow("1080") << 1080.0 << true << 36.0;
        QTest::newRow("floor at 300") << 300.0 << true << 12.0;
        // A height of 100 leaves the size alone, while 101 already falls under the 0.5 bound. The
        // two rows pin that edge.
        QTest::newRow("100 unscaled") << 100.0 << true << 24.0;
        QTest::newRow("101 half") << 101.0 << true << 12.0;
        // 2880 / 720 is exactly 4, giving 96; 5000 would give about 6.9 and stays at 96.
        QTest::newRow("2880 ceiling") << 2880.0 << true << 96.0;
        QTest::newRow("5000 ceiling") << 5000.0 << true << 96.0;
        QTest::newRow("off") << 1080.0 << false << 24.0;
    }
    void textSize()
    {
        QFETCH(double, height);
        QFETCH(bool, autoScale);
        QFETCH(double, size);
        QCOMPARE(SubtitleOverlayModel::textSize(24, height, autoScale), size);
    }

    void fades()
    {
        SubtitleOverlayModel m;
        m.setTimeScale(0.2); // 150 ms -> 30 ms ...
        m.setCurrentText("A");
        QCOMPARE(m.displayedText(), QStringLiteral("A"));
        QVERIFY(m.isVisible());
        // Fading in and fading out have different lengths: 40 ms here against 30 ms for the swap
        // below, at the same time scale.
        QCOMPARE(m.fadeDuration(), 40);

        // A swap keeps the old text while it fades, then shows the new one.
        m.setCurrentText("B");
        QCOMPARE(m.displayedText(), QStringLiteral("A"));
        QVERIFY(!m.isVisible());
        QCOMPARE(m.fadeDuration(), 30);
        QTRY_COMPARE_WITH_TIMEOUT(m.displayedText(), QStringLiteral("B"), 1000);
        QVERIFY(m.isVisible());

        // A clear fades out at once and drops the text after the delay.
        m.setCurrentText("");
        QVERIFY(!m.isVisible());
        QCOMPARE(m.displayedText(), QStringLiteral("B"));
        QTRY_COMPARE_WITH_TIMEOUT(m.displayedText(), QString(), 1000);

        // X -> "" -> X inside the clear delay: the text stays on screen.
        m.setCurrentText("X");
        m.setCurrentText("");
        m.setCurrentText("X");
        QVERIFY(m.isVisible());
        // The second X must cancel the clear that the empty text scheduled. If that step stayed
        // pending, it would blank the screen during the wait below.
        QVERIFY(!m.hasPendingStep());
        QTest::qWait(100);
        QCOMPARE(m.displayedText(), QStringLiteral("X"));
        QVERIFY(m.isVisible());

        // X -> Y -> "" inside the swap delay: ends empty, not with Y.
        m.setCurrentText("Y");
        m.setCurrentText("");
        // 150 ms is well past the 30 ms step, so a leftover swap to Y would have shown itself by
        // now.
        QTest::qWait(150);
        QCOMPARE(m.displayedText(), QString());
        QVERIFY(!m.isVisible());

        // Coming on screen shows the current text at once.
        SubtitleOverlayModel late;
        late.setCurrentText("Now");
        // This model keeps the default time scale, so the zero duration comes from appear() and
        // not from scaling.
        late.appear();
        QVERIFY(late.isVisible());
        QCOMPARE(late.fadeDuration(), 0);
    }

    // --- result row and account rules ----------------------------------
    void resultFormat_data()
    {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("999") << qint64(999) << "999";
        // Counts are cut, not rounded: 1500 gives 1K, 2500000 gives 2M, and 999999 stays 999K
        // instead of becoming 1000K.
        QTest::newRow("1500") << qint64(1500) << "1K";
        QTest::newRow("999999") << qint64(999999) << "999K";
        QTest::newRow("2.5M") << qint64(2500000) << "2M";
    }
    void resultFormat()
    {
        QFETCH(qint64, count);
        QFETCH(QString, text);
        QCOMPARE(subtitleformat::formatCount(count), text);
    }

    void badges_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<QColor>("color");
        const QColor grey(0x8E, 0x8E, 0x93);
        // QColor compares 16-bit channels. 0.1f is stored as about 6554, while the nearest 8-bit
        // value, 26, is stored as 6682, so the expected colour has to be built from floats too.
        QTest::newRow("hr") << "hr" << "HR" << QColor::fromRgbF(0.8f, 0.1f, 0.1f);
        QTest::newRow("pt-BR") << "pt-BR" << "PT" << grey;
        QTest::newRow("zh-CN") << "zh-CN" << "ZH" << grey;
        // The badge is the first two letters in upper case, but the colour lookup does not fold
        // case: "EN" gets the grey fallback.
        QTest::newRow("upper EN") << "EN" << "EN" << grey;
        QTest::newRow("unknown") << "unknown" << "UN" << grey;
    }
    void badges()
    {
        QFETCH(QString, code);
        QFETCH(QString, badge);
        QFETCH(QColor, color);
        QCOMPARE(subtitleformat::badgeText(code), badge);
        QCOMPARE(subtitleformat::languageColor(code), color);
        QCOMPARE(subtitleformat::ratingText(8.46), QStringLiteral("8.5"));
        QCOMPARE(subtitleformat::ratingText(6), QStringLiteral("6.0"));
    }

    void accountRules()
    {
        QCOMPARE(SubtitleAccountModel::colorFor(0), QColor(0xFF, 0x3B, 0x30));
        QCOMPARE(SubtitleAccountModel::colorFor(1), QColor(0xFF, 0x95, 0x00));
        QCOMPARE(SubtitleAccountModel::colorFor(2), QColor(0xFF, 0x95, 0x00));
        QCOMPARE(SubtitleAccountModel::colorFor(3), QColor(0x34, 0xC7, 0x59));
        // A negative count gets the same colour as 1 and 2, not the one for 0.
        QCOMPARE(SubtitleAccountModel::colorFor(-1), QColor(0xFF, 0x95, 0x00));
        QCOMPARE(SubtitleAccountModel::progressFor(500, true), 0.5);
        QCOMPARE(SubtitleAccountModel::progressFor(25, false), 1.0);
        QCOMPARE(SubtitleAccountModel::progressFor(std::nullopt, false), 0.0);

        TempStores stores;
        // The store is a global pointer to a local object, so it is reset at the end, before
        // stores goes out of scope.
        KeychainManager::setStore(&stores.secrets);
        OpenSubtitlesAuth auth({stores.settings.get(), &clock, "1", false});
        SubtitleAccountModel m;
        m.setAuth(&auth);
        // The user name is judged after trimming, so blanks alone do not count. The password is
        // taken as typed: two spaces are enough.
        m.setUsername("   ");
        m.setPassword("x");
        QVERIFY(!m.canLogin());
        m.setUsername(" anna ");
        m.setPassword("  ");
        QVERIFY(m.canLogin());
        QCOMPARE(m.remainingText(), QStringLiteral("–")); // unknown, not a false 0
        QVERIFY(!m.limitReached());
        KeychainManager::setStore(nullptr);
    }

    // --- search sheet ----------------------------------------------------
    void searchStates()
    {
        Env env(server);
        auto &m = *env.model;
        QCOMPARE(m.searchStateText(), QStringLiteral("idle"));
        m.setMovieTitle("");
        QVERIFY(!m.canSearch());
        m.setSearchQuery("   ");
        QVERIFY(!m.canSearch());
        // With a blank query performSearch() does nothing and the state stays idle.
        m.performSearch();
        QCOMPARE(m.searchStateText(), QStringLiteral("idle"));

        server.route("/api/v1/subtitles", Reply::json(searchReply("a.srt")));
        m.setSearchQuery("  Matrix ");
        m.performSearch();
        // The state changes inside the call, before the event loop can deliver a reply, so a plain
        // compare is enough.
        QCOMPARE(m.searchStateText(), QStringLiteral("searching"));
        QTRY_COMPARE(m.searchStateText(), QStringLiteral("results"));
        // Only the request carries the trimmed query; the property keeps what the user typed,
        // spaces included.
        QCOMPARE(server.lastRequest().queryValue("query"), QStringLiteral("Matrix"));
        QCOMPARE(m.searchQuery(), QStringLiteral("  Matrix "));
        QCOMPARE(m.rowCount(), 1);

        server.route("/api/v1/subtitles", Reply::json(R"({"data":[]})"));
        m.performSearch();
        QTRY_COMPARE(m.searchStateText(), QStringLiteral("empty"));
        server.route("/api/v1/subtitles", Reply::json("{}", 500));
        m.performSearch();
        QTRY_COMPARE(m.searchStateText(), QStringLiteral("error"));
        QCOMPARE(m.errorText(), QStringLiteral("Server error: 500"));
    }

    void olderSearchNeverOverwritesNewer()
    {
        Env env(server);
        auto &m = *env.model;
        // The reply names its file after the query, so the row shows which search filled the list.
        // The first search is answered 400 ms late and therefore after the second.
        server.route("/api/v1/subtitles", [](const RecordedRequest &r) {
            Reply reply = Reply::json(searchReply(r.queryValue("query") + ".srt"));
            if (r.queryValue("query") == "old")
                reply.delayMs = 400;
            return reply;
        });
        m.setSearchQuery("old");
        m.performSearch();
        m.setSearchQuery("new");
        m.performSearch();
        QTRY_COMPARE(m.searchStateText(), QStringLiteral("results"));
        // Waits beyond the 400 ms delay, so a late "old" reply would have had time to replace the
        // rows.
        QTest::qWait(600);
        QCOMPARE(m.results().value(0).fileName, QStringLiteral("new.srt"));
    }

    void languages()
    {
        Env env(server);
        auto &m = *env.model;
        QCOMPARE(m.selectedLanguages(), (QStringList{"en", "hr"}));
        m.toggleLanguage("ko");
        m.toggleLanguage("de");
        // "ko" was switched on before "de" but is listed after it, so the order does not follow
        // the toggling.
        QCOMPARE(m.selectedLanguages(), (QStringList{"en", "hr", "de", "ko"}));
        QStringList names;
        for (const auto &chip : m.selectedLanguageChips())
            names << chip.toMap().value("name").toString();
        QCOMPARE(names, (QStringList{"English", "Croatian", "German", "Korean"}));
        for (const char *c : {"hr", "de", "ko"})
            m.toggleLanguage(c);
        m.toggleLanguage("en"); // the last one stays
        QCOMPARE(m.selectedLanguages(), QStringList{"en"});
        // Starts false so that a missing zh-CN row fails as well as a wrong badge.
        bool zh = false;
        for (const auto &row : m.languageRows())
            if (row.toMap().value("code") == "zh-CN")
                zh = row.toMap().value("badge") == "ZH";
        QVERIFY(zh);
    }

    void downloadAndLoad()
    {
        Env env(server);
        auto &m = *env.model;
        m.setTimeScale(0.25);
        server.route("/api/v1/subtitles", Reply::json(searchReply("Film.hr.srt")));
        // A download takes two requests: this reply gives a link and the new quota, and the link
        // leads back to the file route on the same server.
        server.route("/api/v1/download", Reply::json(
            QByteArray("{\"link\":\"") + server.baseUrl().toUtf8() + "/f/Film.hr.srt\",\"remaining\":4}"));
        server.route("/f/Film.hr.srt", Reply::text("1\n00:00:01,000 --> 00:00:02,000\nHej\n"));
        m.setSearchQuery("Film");
        m.performSearch();
        QTRY_COMPARE(m.searchStateText(), QStringLiteral("results"));

        // Quota unknown after the restore: the download is not refused.
        QVERIFY(!env.auth->quotaKnown());
        // The spy has to exist before the download starts, or the signal could be missed.
        QSignalSpy dismissed(&m, &OnlineSubtitleSearchModel::dismissRequested);
        m.downloadAndLoad(0);
        QCOMPARE(m.downloadingId(), QStringLiteral("7"));
        // Waits for either banner, so a failed download ends the wait at once and the next compare
        // prints its error text.
        QTRY_VERIFY2(!m.downloadSuccess().isEmpty() || !m.downloadError().isEmpty(), "no banner");
        QCOMPARE(m.downloadError(), QString());
        QCOMPARE(m.downloadSuccess(), L("subtitle.loaded_prefix") + "Film.hr.srt");
        QCOMPARE(m.downloadingId(), QString());
        QCOMPARE(env.auth->remainingDownloadsValue(), 4);
        QTRY_VERIFY(env.manager->isLoaded());
        QTRY_COMPARE(dismissed.count(), 1);
        QTRY_COMPARE(m.downloadSuccess(), QString());

        // A known 0 is refused here, without a request.
        env.auth->setRemainingDownloads(0);
        // The successful download above already counted, so the check compares with this value and
        // not with zero.
        const int before = server.requestCount("/api/v1/download");
        m.downloadAndLoad(0);
        QCOMPARE(m.downloadError(), L("subtitle.limit_reached"));
        QCOMPARE(server.requestCount("/api/v1/download"), before);
        // Waits for the refusal to clear, so the next error check cannot match an old banner.
        QTRY_COMPARE(m.downloadError(), QString());

        // A failing download shows the service's text.
        env.auth->setRemainingDownloads(3);
        server.route("/api/v1/download", Reply::json("{}", 406));
        m.downloadAndLoad(0);
        QTRY_COMPARE(m.downloadError(), QStringLiteral("Daily download limit reached (5/day for free accounts)"));
    }

private:
    // Members are destroyed in reverse order, so the model goes first and the stores and clock
    // outlast the objects that point to them.
    struct Env
    {
        explicit Env(FixtureServer &server)
        {
            KeychainManager::setStore(&stores.secrets);
            stores.settings->setValue(OpenSubtitlesAuth::kApiKeySetting, "k");
            // The base URL includes /api/v1, which is why the API routes carry that prefix while
            // the file route does not.
            stores.settings->setValue(OpenSubtitlesAuth::kBaseUrlSetting, server.baseUrl() + "/api/v1");
            stores.secrets.setRawValue("opensubtitles_jwt", "tok");
            stores.secrets.setRawValue("opensubtitles_username", "anna");
            // The saved login is restored, but the failing user request leaves the quota unknown,
            // which downloadAndLoad() relies on.
            server.route("/api/v1/infos/user", Reply::json("{}", 500));
            auth = std::make_unique<OpenSubtitlesAuth>(OpenSubtitlesAuth::Options{stores.settings.get(), &clock, "1", true});
            QTRY_VERIFY(auth->isRestored());
            provider = std::make_unique<OpenSubtitlesProvider>(auth.get());
            manager = std::make_unique<SubtitleManager>(stores.settings.get());
            model = std::make_unique<OnlineSubtitleSearchModel>();
            model->setProvider(provider.get());
            model->setSubtitleManager(manager.get());
        }
        // Runs before the members are destroyed, so the global pointer is cleared while the secret
        // store still exists.
        ~Env() { KeychainManager::setStore(nullptr); }
        FakeClock clock;
        TempStores stores;
        std::unique_ptr<OpenSubtitlesAuth> auth;
        std::unique_ptr<OpenSubtitlesProvider> provider;
        std::unique_ptr<SubtitleManager> manager;
        std::unique_ptr<OnlineSubtitleSearchModel> model;
    };

    FixtureServer server;
    FakeClock clock;
};

// The Q_OBJECT class is defined in a .cpp, so its moc output has to be included after it.
QTEST_MAIN(TestSubtitleViewModels)
#include "tst_subtitle_view_models.moc"
