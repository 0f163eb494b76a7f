/*
 * Runs SourceManager against servers inside the test process and checks what it publishes: lists,
 * categories, favourites, status texts, errors and stored settings. A typical test builds a
 * Registry, hands a source to switchSource and starts a load, either with loadContent, which
 * passes a failure on as an exception, or with startLoading followed by waitUntilIdle, after which
 * the outcome is read from the manager. Some tests switch, cancel or break the server in mid-load,
 * using reply delays to hold the older load open. Language and input limits are state shared by
 * the whole process, so a test that changes the limits puts the defaults back through a scope
 * guard.
 */
#include "SourcesFixtures.h"
#include "app/LanguageManager.h"
#include "providers/http/InputLimits.h"
#include "providers/m3u/M3UError.h"
#include "providers/stalker/StalkerAPI.h"
#include "providers/xmltv/EPGService.h"
#include "support/FakePortal.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace kalvane;
using namespace kalvane::test;

namespace {

UserSource xtreamSource(const QString &base, const QString &user = QStringLiteral("demo"),
                        const QString &password = QStringLiteral("secret"))
{
    return UserSource::create(QStringLiteral("X"), SourceType::xtream(user, password, base), QDateTime::currentDateTimeUtc());
}

// Keeps the manager's order, so comparing the result with a literal list checks the order of the
// categories as well as their names.
QStringList categoryNames(const SourceManager &m)
{
    QStringList out;
    for (const Category &c : m.categories())
        out << c.name;
    return out;
}

// Reads the settings store directly instead of asking the manager, so it proves what was written.
// Sorting makes the comparison independent of the order in the stored array. A value that is not
// an array gives an empty list, so an empty result does not tell a missing entry from an emptied
// one.
QStringList storedKeys(SettingsStore *store, const QString &key)
{
    QStringList out;
    for (const QJsonValue &v : store->jsonValue(key).toArray())
        out << v.toString();
    out.sort();
    return out;
}

} // namespace

// Qt Test runs the private slots in order of declaration and feeds a test from the slot with the
// same name plus _data, once for each row. The class has no fields: tests build their own servers
// and stores as locals, so a new test needs no clean-up here beyond the process-wide limits.
class TestSourceManager : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // These tests check the Croatian texts of the messages.
        kalvane::LanguageManager::shared()->setLanguage(QStringLiteral("hr"));
    }
    void switchEmptiesAndStoresWithoutPassword();
    void cancelMovesTheGenerationOnly();
    void restoresStoredSource_data();
    void restoresStoredSource();
    void restoreReportsUnavailableSecretStore();
    void xtreamLoadPublishesEveryKind();
    void xtreamKindFailsAlone();
    void xtreamFinishWaitsForTheGuide();
    void xtreamListPastALimitIsRefusedAlone_data();
    void xtreamListPastALimitIsRefusedAlone();
    void staleLoadPublishesNothing();
    void switchMidLoadAbortsTheOlderRequests();
    void playlistAddressesThatAreNoPlaylist_data();
    void playlistAddressesThatAreNoPlaylist();
    void staleFinishKeepsNewerLoadCancellable();
    void favouritesToggleAndPersist();
    void earlyToggleKeepsStoredFavourites();
    void playlistFromAddressAndFile();
    void playlistLoadsBackToBackPublishOnce();
    void playlistAddressWithCredentialsIsKeptSecret();
    void loadWithoutSourceFails();
    void playableURLs();
    void stalkerPortalLoadsProgressively();
    void portalLoadCutShortSaysSo();
    void reloadThatFailsKeepsTheCatalogue_data();
    void reloadThatFailsKeepsTheCatalogue();
    void playlistReloadThatFailsKeepsTheChannels();
    void portalReloadReplacesOnlyWholeLists();
};

// Loads one account, then switches to another user on the same server. No await stands between the
// switch and the checks, so the lists must be empty by the time switchSource returns, not after
// some later event.
void TestSourceManager::switchEmptiesAndStoresWithoutPassword()
{
    XtreamFixture fx;
    Registry r;
    r.sources->switchSource(xtreamSource(fx.baseUrl()));
    await(r.sources->loadContent());
    QVERIFY(!r.sources->channels().isEmpty());

    // A different user makes this another source, so nothing is kept; switching to an equal source
    // keeps the lists, as the reload tests show. The slash in the password checks that it comes
    // back unaltered from the secret store.
    const UserSource next = xtreamSource(fx.baseUrl(), QStringLiteral("other"), QStringLiteral("pa/ss"));
    r.sources->switchSource(next);
    QVERIFY(r.sources->channels().isEmpty() && r.sources->movies().isEmpty() && r.sources->series().isEmpty());
    QVERIFY(r.sources->categories().isEmpty() && r.sources->vodCategories().isEmpty());
    QVERIFY(r.sources->seriesCategories().isEmpty() && r.sources->seriesByCategory().isEmpty());
    QVERIFY(r.sources->favoriteChannelKeys().isEmpty());
    QVERIFY(r.sources->isConfigured());
    QCOMPARE(r.sources->channelsModel()->rowCount(), 0);
    // Parses the stored text itself: the same source id with an empty password shows that the
    // entry was written and the password left out of it.
    const UserSource stored = UserSource::fromJsonBytes(r.store()->stringValue(SourceManager::sourceKey)->toUtf8());
    QCOMPARE(stored.id, next.id);
    QCOMPARE(stored.type.asXtream()->password, QString());
    // The secret may be written after switchSource has returned, so this polls while events are
    // processed instead of comparing once.
    QTRY_COMPARE(r.stores.secrets.rawValue(SourceManager::passwordAccount), QByteArray("pa/ss"));

    // After a restart the source comes back with its password.
    auto reopened = r.stores.reopen();
    // A second manager over a reopened settings store and the same secrets stands for the next
    // start of the program. It must be declared after the store it points to, so that it is
    // destroyed first.
    SourceManager again(reopened.get(), &r.stores.secrets, &r.network, &r.clock);
    await(again.waitUntilRestored());
    QCOMPARE(again.currentSource()->type.asXtream()->password, QStringLiteral("pa/ss"));
    QVERIFY(again.isConfigured());
    // Restoring a source also starts a load, so the test lets that load end before the manager and
    // its store go out of scope.
    await(again.waitUntilIdle());
}

// The generation number grows with each cancel even when no load is running: two calls take it
// from g to g + 2. Status and progress keep their idle values, an empty text and 0.
void TestSourceManager::cancelMovesTheGenerationOnly()
{
    Registry r;
    const quint64 g = r.sources->loadGeneration();
    r.sources->cancelLoading();
    r.sources->cancelLoading();
    QCOMPARE(r.sources->loadGeneration(), g + 2);
    QCOMPARE(r.sources->loadingStatus(), QString());
    QCOMPARE(r.sources->loadingProgress(), 0.0);
}

// The two flags are separate because there are three outcomes: restored and kept, refused and
// removed from the settings, or refused but left in the settings.
void TestSourceManager::restoresStoredSource_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("restored");
    QTest::addColumn<bool>("keptInStore");

    // Makes the stored text with the same serializer that the manager's entry is read back with,
    // so a row differs from a valid entry only in the source details.
    auto json = [](const SourceType &t) {
        return QString::fromUtf8(UserSource::create("S", t, QDateTime::currentDateTimeUtc()).toJsonBytes());
    };
    QTest::newRow("m3u of 10 characters") << json(SourceType::m3u("http://a/b")) << false << false;
    QTest::newRow("m3u of 11 characters") << json(SourceType::m3u("http://a/bc")) << true << true;
    QTest::newRow("portal http://") << json(SourceType::stalker("00:1A:79:00:00:01", "http://")) << false << false;
    // A file that does not exist is still restored. Its absence matters when the list is loaded,
    // not when the source is read back, so the user's choice is kept.
    QTest::newRow("missing file") << json(SourceType::m3uFile("/nonexistent/list.m3u")) << true << true;
    QTest::newRow("xtream without password anywhere") << json(SourceType::xtream("u", "", "http://127.0.0.1:9")) << false << false;
    // Text that cannot be parsed gives no source but is left where it is, unlike the entries above
    // that parse and are then found unusable.
    QTest::newRow("corrupt") << QStringLiteral("{not json") << false << true;
}

void TestSourceManager::restoresStoredSource()
{
    QFETCH(QString, stored);
    QFETCH(bool, restored);
    QFETCH(bool, keptInStore);
    // The callback fills the store before the manager reads it, so the manager starts as it would
    // with settings left by an earlier run.
    Registry r([&](SettingsStore *s, MemorySecretStore *) { s->setValue(SourceManager::sourceKey, stored); });
    await(r.sources->waitUntilRestored());
    QCOMPARE(r.sources->currentSource().has_value(), restored);
    QCOMPARE(r.sources->isConfigured(), restored);
    QCOMPARE(r.store()->contains(SourceManager::sourceKey), keptInStore);
    // Rows that restore a source have a load running by now, and in these rows it is bound to fail
    // or find nothing. waitUntilIdle lets it end without passing that failure on to the test.
    await(r.sources->waitUntilIdle());
}

// Separates a password that is missing from one that cannot be read at the moment. With no
// password anywhere the stored source is removed; with the secret store out of reach it must stay,
// or a passing fault would cost the user the source.
void TestSourceManager::restoreReportsUnavailableSecretStore()
{
    const QString stored = QString::fromUtf8(
        UserSource::create("S", SourceType::xtream("u", "", "http://127.0.0.1:9"), QDateTime::currentDateTimeUtc()).toJsonBytes());
    Registry r([&](SettingsStore *s, MemorySecretStore *secrets) {
        s->setValue(SourceManager::sourceKey, stored);
        // The password is really there, so the store being unavailable is the sole reason why the
        // restore fails.
        secrets->setRawValue(SourceManager::passwordAccount, "pw");
        secrets->setUnavailable(true);
    });
    await(r.sources->waitUntilRestored());
    QVERIFY(!r.sources->isConfigured());
    QVERIFY(!r.sources->secretStoreError().isEmpty());
    // The whole text is compared, so a rewritten entry would fail the test as well as a removed
    // one.
    QCOMPARE(r.store()->stringValue(SourceManager::sourceKey).value(), stored); // not removed

    // A clear password from an older store moves into the secret store.
    const QString clear = QString::fromUtf8(
        UserSource::create("S", SourceType::xtream("u", "clear", "http://127.0.0.1:9"), QDateTime::currentDateTimeUtc()).toJsonBytes());
    Registry r2([&](SettingsStore *s, MemorySecretStore *) { s->setValue(SourceManager::sourceKey, clear); });
    await(r2.sources->waitUntilRestored());
    QCOMPARE(r2.sources->currentSource()->type.asXtream()->password, QStringLiteral("clear"));
    // The clear password must already be gone from the settings when the restore ends. Its arrival
    // in the secret store is polled on the next line, since that write may finish later.
    QVERIFY(!r2.store()->stringValue(SourceManager::sourceKey)->contains("clear"));
    QTRY_COMPARE(r2.stores.secrets.rawValue(SourceManager::passwordAccount), QByteArray("clear"));
    await(r2.sources->waitUntilIdle());
}

void TestSourceManager::xtreamLoadPublishesEveryKind()
{
    XtreamFixture fx;
    Registry r([](SettingsStore *s, MemorySecretStore *) {
        // Favourites stored before the load: channel 101 and series 902, filed under the host.
        // They are the entries expected to be flagged once the lists arrive.
        s->setJsonValue("favCh_127.0.0.1", QJsonArray{"fav_ch_127.0.0.1_101"});
        s->setJsonValue("favSer_127.0.0.1", QJsonArray{"fav_ser_127.0.0.1_902"});
    });
    CategoriesCounter posts;
    // The spies are attached before the switch, so they count what the switch does to the model as
    // well as what the load does.
    QSignalSpy inserted(r.sources->channelsModel(), &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(r.sources->channelsModel(), &QAbstractItemModel::modelReset);
    r.sources->switchSource(xtreamSource(fx.baseUrl()));
    // Starts as true so that the check below fails if the signal is not sent at all. Every
    // channelsChanged overwrites it, so after the load it holds what was seen at the last one.
    bool sawFavouritesBeforeFinish = true;
    connect(r.sources.get(), &SourceManager::channelsChanged, this,
            [&] { sawFavouritesBeforeFinish = !r.sources->favoriteChannelKeys().isEmpty(); });
    await(r.sources->loadContent());

    QCOMPARE(r.sources->channels().size(), 4);
    // "Sport" and "sport" stay two categories: names that differ in case are not merged.
    QCOMPARE(categoryNames(*r.sources), (QStringList{"News", "Sport", "sport"}));
    QCOMPARE(r.sources->categories()[1].channels.size(), 2);
    QVERIFY(r.sources->channels()[0].isFavorite);
    // A channel is held twice, in the flat list and inside its category, and the favourite flag
    // has to be set on both copies.
    QVERIFY(r.sources->categories()[1].channels[0].isFavorite);
    QVERIFY(!r.sources->channels()[1].isFavorite);
    // At the last channelsChanged the set of favourite keys was still empty, yet it is filled when
    // loadContent returns. A listener that needs the keys cannot rely on that signal alone.
    QVERIFY(!sawFavouritesBeforeFinish);
    QVERIFY(r.sources->favoriteChannelKeys().contains("fav_ch_127.0.0.1_101"));
    QCOMPARE(r.sources->movies().size(), 3);
    QCOMPARE(r.sources->vodCategories().size(), 2);
    QCOMPARE(r.sources->vodCategories()[0].name, QStringLiteral("Filmovi 2023"));
    QCOMPARE(r.sources->vodCategories()[0].count, 2);
    QCOMPARE(r.sources->series().size(), 2);
    QVERIFY(r.sources->series()[1].isFavorite);
    QCOMPARE(r.sources->seriesCategories().size(), 2);
    QCOMPARE(r.sources->seriesByCategory().size(), 2);
    QVERIFY(r.sources->hasMinimalContent());
    // One category notice for each of the three kinds: live, movies and series.
    QCOMPARE(posts.count, 3);
    QCOMPARE(r.sources->loadingStatus(), QStringLiteral("Spremno!"));
    QCOMPARE(r.sources->loadingProgress(), 1.0);
    QVERIFY(!r.sources->isLoadingChannels() && !r.sources->isLoadingMovies() && !r.sources->isLoadingSeries());
    QCOMPARE(r.sources->loadingTaskCount(), 0);
    // The list view got its rows appended in one batch.
    QCOMPARE(r.sources->channelsModel()->rowCount(), 4);
    QCOMPARE(inserted.size(), 1);
    // Filling an empty model must go through row insertion. A reset would make an attached view
    // rebuild itself; it is expected when a reload replaces the rows.
    QCOMPARE(reset.size(), 0);
    QCOMPARE(r.sources->moviesModel()->get(0).value("title").toString(), r.sources->movies()[0].title);
}

// Live, movies and series load independently. Here the movie request fails and the live list is an
// empty array, which is a valid answer and not a failure.
void TestSourceManager::xtreamKindFailsAlone()
{
    XtreamFixture fx;
    fx.failing.insert("get_vod_streams");
    fx.overrides.insert("get_live_streams", "[]");
    Registry r;
    CategoriesCounter posts;
    r.sources->switchSource(xtreamSource(fx.baseUrl()));
    await(r.sources->loadContent());
    QVERIFY(r.sources->movies().isEmpty());
    QVERIFY(r.sources->channels().isEmpty());
    QVERIFY(r.sources->hasMinimalContent()); // an empty live answer still counts
    QCOMPARE(r.sources->series().size(), 2);
    // The empty live list and the series list are announced, the failed movies are not: 2 notices
    // instead of the 3 of a whole load.
    QCOMPARE(posts.count, 2);
    QCOMPARE(r.sources->loadingStatus(), QStringLiteral("Spremno!"));
    QVERIFY(!r.sources->isLoadingMovies());
}

void TestSourceManager::xtreamListPastALimitIsRefusedAlone_data()
{
    QTest::addColumn<qint64>("maxItems");
    QTest::addColumn<qint64>("maxBytes");
    QTest::addColumn<int>("channels");
    QTest::addColumn<QString>("errorKey");
    QTest::addColumn<QString>("limitText");
    // The fixture's live list: 4 channels in 896 bytes; the other lists are smaller.
    QTest::newRow("at both limits") << qint64(4) << qint64(896) << 4 << QString() << QString();
    QTest::newRow("more items than the cap") << qint64(3) << qint64(896) << 0 << "sources.limit.too_many_items"
                                             << "3";
    // The expected text is the cap in units of 1048576 bytes: 800 / 1048576 = 0.00076293..., shown
    // with four significant digits as 0.0007629.
    QTest::newRow("larger than the cap") << qint64(4) << qint64(800) << 0 << "sources.limit.reply_too_large"
                                         << "0.0007629";
}

void TestSourceManager::xtreamListPastALimitIsRefusedAlone()
{
    QFETCH(qint64, maxItems);
    QFETCH(qint64, maxBytes);
    QFETCH(int, channels);
    QFETCH(QString, errorKey);
    QFETCH(QString, limitText);
    InputLimits limits;
    limits.maxListItems = maxItems;
    limits.maxReplyBytes = maxBytes;
    setInputLimits(limits);
    // A failing QCOMPARE returns from the function at once, so the defaults are restored by a
    // guard and not by a last statement. Being declared before the fixture and the registry, it
    // runs after both are destroyed.
    auto restore = qScopeGuard([] { setInputLimits(InputLimits()); });
    XtreamFixture fx;
    Registry r;
    r.sources->switchSource(xtreamSource(fx.baseUrl()));
    // The refusal is read from loadError afterwards, so the load is started without waiting on its
    // result and the test waits for the manager to become idle.
    r.sources->startLoading();
    await(r.sources->waitUntilIdle());
    QCOMPARE(r.sources->channels().size(), channels);
    // The other lists load as ever; the refused one says why, in the user's language.
    QCOMPARE(r.sources->movies().size(), 3);
    QCOMPARE(r.sources->series().size(), 2);
    QVERIFY(!r.sources->isLoadingChannels());
    // Rebuilds the message from its key and the limit text, which checks both the reason chosen
    // and the number put into it. An empty key stands for a load without error.
    QCOMPARE(r.sources->loadError(),
             errorKey.isEmpty() ? QString() : LanguageManager::shared()->format(errorKey, {limitText}));
}

void TestSourceManager::xtreamFinishWaitsForTheGuide()
{
    XtreamFixture fx;
    Reply guide = Reply::text("<?xml version=\"1.0\"?><tv><channel id=\"arena1\"><display-name>Arena 1</display-name></channel></tv>",
                              "application/xml");
    // The delay holds the guide back long enough for the three lists to be complete while it is
    // still pending, which is the state this test needs to observe.
    guide.delayMs = 700;
    fx.server.route("/xmltv.php", guide);
    Registry r;
    QTemporaryDir cache;
    // This test needs a guide service, so it builds its own manager and takes only stores, network
    // and clock from the registry. The cache folder and the service are declared before the
    // manager and therefore outlive it.
    EPGService epg(r.store(), &r.clock, cache.path());
    SourceManager sources(r.store(), &r.stores.secrets, &r.network, &r.clock, nullptr, nullptr, nullptr, &epg);
    sources.switchSource(xtreamSource(fx.baseUrl()));
    sources.startLoading();
    QVERIFY(waitFor([&] { return sources.channels().size() == 4 && sources.series().size() == 2 && sources.movies().size() == 3; }));
    // All three lists are in, but the status still shows the loading text. The ready text appears
    // only once the guide has finished too.
    QCOMPARE(sources.loadingStatus(), QStringLiteral("Učitavam kanale..."));
    await(sources.waitUntilIdle());
    QCOMPARE(sources.loadingStatus(), QStringLiteral("Spremno!"));
    QCOMPARE(fx.server.requestCount("/xmltv.php"), 1);
}

void TestSourceManager::staleLoadPublishesNothing()
{
    XtreamFixture slow;
    // Keeps the first load's series request open across the switch. The other lists of this
    // fixture answer without an added delay.
    slow.delays.insert("get_series", 800);
    XtreamFixture fast;
    // The second server has no series and one channel of its own, so a late result of the first
    // load would be visible: it would bring in series or the four old channels.
    fast.overrides.insert("get_series", "[]");
    fast.overrides.insert("get_live_streams",
                          R"([{"num":1,"name":"Only B","stream_type":"live","stream_id":7,"category_id":"2"}])");
    Registry r;
    r.sources->switchSource(xtreamSource(slow.baseUrl()));
    r.sources->startLoading();
    QVERIFY(waitFor([&] { return r.sources->channels().size() == 4; }));
    // Makes sure the switch happens in mid-load. If the series were already in, the rest of the
    // test would prove nothing.
    QVERIFY(r.sources->isLoadingSeries());

    CategoriesCounter posts;
    r.sources->switchSource(xtreamSource(fast.baseUrl()));
    r.sources->startLoading();
    await(r.sources->waitUntilIdle());
    // The old series request was aborted, so its categories were never asked for.
    QCOMPARE(slow.server.closedByClient("/player_api.php"), 1);
    // Five requests are the live and movie pairs of categories and streams plus get_series;
    // get_series_categories would have been the sixth.
    QCOMPARE(slow.server.requestCount("/player_api.php"), 5);
    QCOMPARE(r.sources->channels().size(), 1);
    QCOMPARE(r.sources->channels()[0].name, QStringLiteral("Only B"));
    QVERIFY(r.sources->series().isEmpty());
    QVERIFY(r.sources->seriesCategories().isEmpty());
    QCOMPARE(posts.count, 3); // the new load's three kinds, nothing from the old one
    QCOMPARE(r.sources->loadingStatus(), QStringLiteral("Spremno!"));
}

void TestSourceManager::switchMidLoadAbortsTheOlderRequests()
{
    // A big panel still sending its live list and its guide when the user
    // switches to a playlist on another server.
    XtreamFixture older;
    Reply silent;
    // The guide request is accepted but gets no complete answer, so it can end only by being
    // aborted or by a time-out.
    silent.stall = true;
    older.server.route("/xmltv.php", silent);
    older.delays.insert("get_live_streams", 60000);
    FixtureServer newer;
    QVERIFY(newer.listen());
    newer.route("/list.m3u", Reply::file(dataPath("sources/playlist.m3u"), "audio/x-mpegurl"));
    Registry r;
    QTemporaryDir cache;
    EPGService epg(r.store(), &r.clock, cache.path());
    SourceManager sources(r.store(), &r.stores.secrets, &r.network, &r.clock, nullptr, nullptr, nullptr, &epg);
    sources.switchSource(xtreamSource(older.baseUrl()));
    sources.startLoading();
    // Waits until the guide request has reached the server, so that there is an open connection
    // for the switch to close. The movies show that the older load had begun to deliver.
    QVERIFY(waitFor([&] { return older.server.requestCount("/xmltv.php") == 1 && sources.movies().size() == 3; }));
    QVERIFY(epg.isLoading());

    sources.switchSource(UserSource::create("P", SourceType::m3u(newer.baseUrl() + "/list.m3u"), r.clock.now()));
    sources.startLoading();
    // The fixture sees both connections closed by us, long before any time-out.
    QVERIFY(waitFor([&] { return older.server.closedByClient("/player_api.php") == 1; }));
    // The guide is fetched by the separate EPG service, so this checks that a switch reaches
    // beyond the manager's own list requests.
    QVERIFY(waitFor([&] { return older.server.closedByClient("/xmltv.php") == 1; }));
    await(sources.waitUntilIdle());
    QCOMPARE(sources.channels().size(), 3);
    // The new source is a playlist without a guide of its own here, so the service must be idle
    // again and not still hold the older account's request.
    QVERIFY(!epg.isLoading());
    // Aborted is not failed: nobody is told about it.
    QCOMPARE(sources.loadError(), QString());
    QVERIFY(!epg.error());
}

void TestSourceManager::playlistAddressesThatAreNoPlaylist_data()
{
    // A path that begins with a slash is put after the fixture's address, anything else is used as
    // the whole address. An empty error key means that the load must end without an error.
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("errorKey");
    QTest::newRow("html error page") << "/page" << "sources.not_a_playlist";
    QTest::newRow("binary data") << "/blob" << "sources.not_a_playlist";
    QTest::newRow("not a web address") << "ftp://h/list.m3u" << "sources.unsupported_playlist_address";
    QTest::newRow("empty playlist is a playlist") << "/empty.m3u" << "";
    QTest::newRow("entries without a header") << "/bare.m3u" << "";
}

void TestSourceManager::playlistAddressesThatAreNoPlaylist()
{
    QFETCH(QString, path);
    QFETCH(QString, errorKey);
    FixtureServer fx;
    QVERIFY(fx.listen());
    fx.route("/page", Reply::html("<html><body>Account suspended</body></html>"));
    fx.route("/blob", Reply::text(QByteArray("\x1f\x8b\x08\x00binary", 10), "application/octet-stream"));
    // A header with no entries is a valid playlist of zero channels, so it must not be reported as
    // something that is no playlist. The next route is the reverse case, entries with no header
    // line.
    fx.route("/empty.m3u", Reply::text("#EXTM3U\n"));
    fx.route("/bare.m3u", Reply::text("#EXTINF:-1,One\nhttp://h/1.ts\n"));
    Registry r;
    const QString address = path.startsWith('/') ? fx.baseUrl() + path : path;
    r.sources->switchSource(UserSource::create("P", SourceType::m3u(address), r.clock.now()));
    r.sources->startLoading();
    await(r.sources->waitUntilIdle());
    QCOMPARE(r.sources->loadError(), errorKey.isEmpty() ? QString() : L(errorKey));
}

// Ending an aborted load must not clear the task list that the newer load has filled since. If it
// did, cancelLoading would find nothing to cancel and the newer load would go on and publish.
void TestSourceManager::staleFinishKeepsNewerLoadCancellable()
{
    XtreamFixture older;
    // Slows every list of the older account so that its requests are still open when the source is
    // switched.
    for (const char *a : {"get_live_categories", "get_live_streams", "get_vod_categories", "get_vod_streams",
                          "get_series", "get_series_categories"})
        older.delays.insert(a, 100);
    XtreamFixture newer;
    // At 1500 ms these answers are still outstanding after the 500 ms pause below, so the newer
    // load is certain to be waiting while the older one winds up.
    for (const char *a : {"get_live_categories", "get_vod_categories", "get_series"})
        newer.delays.insert(a, 1500);
    Registry r;
    r.sources->switchSource(xtreamSource(older.baseUrl()));
    r.sources->startLoading();
    QVERIFY(waitFor([&] { return older.server.requestCount() >= 3; }));
    r.sources->switchSource(xtreamSource(newer.baseUrl()));
    r.sources->startLoading();
    QCOMPARE(r.sources->loadingTaskCount(), 4);
    // The older load ends (its requests are aborted) while the newer one waits.
    QVERIFY(waitFor([&] { return older.server.closedByClient("/player_api.php") >= 1; }));
    // Processes events for half a second so that the older load can run its closing steps. The
    // count checked next must be the same as right after the start.
    QTest::qWait(500);
    QCOMPARE(r.sources->loadingTaskCount(), 4);
    r.sources->cancelLoading();
    // The tasks are gone as soon as cancelLoading returns, before any wait. The empty lists below
    // show that the cancelled load published nothing later.
    QCOMPARE(r.sources->loadingTaskCount(), 0);
    await(r.sources->waitUntilIdle());
    QVERIFY(r.sources->channels().isEmpty());
    QVERIFY(r.sources->movies().isEmpty());
}

void TestSourceManager::favouritesToggleAndPersist()
{
    FixtureServer web;
    QVERIFY(web.listen());
    web.route("/list.m3u", Reply::file(dataPath("sources/playlist.m3u"), "audio/x-mpegurl"));
    Registry r;
    r.sources->switchSource(UserSource::create("P", SourceType::m3u(web.baseUrl() + "/list.m3u"), r.clock.now()));
    await(r.sources->loadContent());
    // A playlist has no account host to file favourites under, so they go under "default".
    QCOMPARE(r.sources->favoritesSourceKey(), QStringLiteral("default"));
    const Channel hrt = r.sources->channels()[0];

    // The same copy is passed twice, with isFavorite false both times, and the second call still
    // takes the mark away. The toggle therefore goes by the manager's own set of keys and not by
    // the flag in its argument.
    r.sources->toggleChannelFavorite(hrt);
    r.sources->toggleChannelFavorite(hrt);
    QVERIFY(r.sources->favoriteChannelKeys().isEmpty());
    QVERIFY(!r.sources->channels()[0].isFavorite);
    QVERIFY(storedKeys(r.store(), "favCh_default").isEmpty());

    // Created after the first two toggles, so the single dataChanged expected below belongs to the
    // one toggle that follows.
    QSignalSpy changed(r.sources->channelsModel(), &QAbstractItemModel::dataChanged);
    r.sources->toggleChannelFavorite(hrt);
    const QString key = SourceManager::channelFavoriteKey("default", hrt);
    QCOMPARE(storedKeys(r.store(), "favCh_default"), QStringList{key});
    QVERIFY(r.sources->channels()[0].isFavorite);
    QCOMPARE(changed.size(), 1);
    bool inCategory = false;
    // Looks for the marked channel among the category copies too. Updating only the flat list
    // would leave a category view showing the old state.
    for (const Category &c : r.sources->categories()) {
        for (const Channel &ch : c.channels)
            inCategory = inCategory || (ch.id == hrt.id && ch.isFavorite);
    }
    QVERIFY(inCategory);

    // Marked again after a reload, and for a playlist file as well.
    await(r.sources->loadContent());
    QVERIFY(r.sources->channels()[0].isFavorite);
    QVERIFY(r.sources->favoriteChannelKeys().contains(key));
    // The mark made on the address playlist shows up for the same list opened from disk, since
    // favourites of both go under "default".
    r.sources->switchSource(UserSource::create("F", SourceType::m3uFile(dataPath("sources/playlist.m3u")), r.clock.now()));
    await(r.sources->loadContent());
    QVERIFY(r.sources->channels()[0].isFavorite);
    QVERIFY(!r.sources->channels()[1].isFavorite);
}

// A favourite toggled before its list has arrived must be added to the stored ones. Writing out
// just what is in memory at that moment would lose movie 502, which the store holds from an
// earlier run.
void TestSourceManager::earlyToggleKeepsStoredFavourites()
{
    XtreamFixture fx;
    fx.delays.insert("get_vod_streams", 500);
    Registry r([](SettingsStore *s, MemorySecretStore *) {
        s->setJsonValue("favMov_127.0.0.1", QJsonArray{"fav_mov_127.0.0.1_502"});
        s->setJsonValue("favCh_127.0.0.1", QJsonArray{"fav_ch_127.0.0.1_101"});
    });
    r.sources->switchSource(xtreamSource(fx.baseUrl()));
    r.sources->startLoading();
    QVERIFY(waitFor([&] { return !r.sources->channels().isEmpty(); }));
    QVERIFY(r.sources->movies().isEmpty());

    // Built by hand, with a random id that no loaded movie will have. The mark can reach the
    // loaded movie only through the stream id, 501, which also forms the stored key.
    Movie early;
    early.id = QUuid::createUuid();
    early.title = QStringLiteral("Film A");
    early.streamId = QStringLiteral("501");
    r.sources->toggleMovieFavorite(early);
    QCOMPARE(storedKeys(r.store(), "favMov_127.0.0.1"),
             (QStringList{"fav_mov_127.0.0.1_501", "fav_mov_127.0.0.1_502"}));
    // Channel favourites are a separate list and must be left as they were by a movie toggle, even
    // in mid-load.
    QCOMPARE(storedKeys(r.store(), "favCh_127.0.0.1"), QStringList{"fav_ch_127.0.0.1_101"});

    await(r.sources->waitUntilIdle());
    QCOMPARE(r.sources->movies().size(), 3);
    QVERIFY(r.sources->movies()[0].isFavorite); // 501, toggled during the load
    QVERIFY(r.sources->movies()[1].isFavorite); // 502, stored before
    QVERIFY(!r.sources->movies()[2].isFavorite);
    QCOMPARE(r.sources->favoriteMovieKeys().size(), 2);
    QVERIFY(r.sources->favoriteChannelKeys().contains("fav_ch_127.0.0.1_101"));
}

void TestSourceManager::playlistFromAddressAndFile()
{
    XtreamFixture fx;
    fx.server.route("/list.m3u", Reply::file(dataPath("sources/playlist.m3u"), "audio/x-mpegurl"));
    Registry r;
    r.sources->switchSource(xtreamSource(fx.baseUrl()));
    await(r.sources->loadContent());
    // Makes sure there are movies to lose, so that the empty movie list after the switch to a
    // playlist means something.
    QVERIFY(!r.sources->movies().isEmpty());

    CategoriesCounter posts;
    r.sources->switchSource(UserSource::create("P", SourceType::m3u(fx.baseUrl() + "/list.m3u"), r.clock.now()));
    await(r.sources->loadContent());
    QCOMPARE(r.sources->channels().size(), 3);
    QCOMPARE(categoryNames(*r.sources), (QStringList{"Dokumentarni", "Informativni"}));
    QVERIFY(r.sources->movies().isEmpty() && r.sources->series().isEmpty());
    QVERIFY(r.sources->hasMinimalContent());
    // A playlist brings channels only, so one notice is posted where an account load posts three.
    QCOMPARE(posts.count, 1);

    QTemporaryDir dir;
    const QString copy = dir.filePath("list.m3u");
    QVERIFY(QFile::copy(dataPath("sources/playlist.m3u"), copy));
    r.sources->switchSource(UserSource::create("F", SourceType::m3uFile(copy), r.clock.now()));
    await(r.sources->loadContent());
    QCOMPARE(r.sources->channels().size(), 3);

    // A missing file makes the load throw. The channels are empty afterwards because this is
    // another source, not a reload of the previous one.
    r.sources->switchSource(UserSource::create("F", SourceType::m3uFile(dir.filePath("gone.m3u")), r.clock.now()));
    QVERIFY_THROWS_EXCEPTION(M3UError, await(r.sources->loadContent()));
    QVERIFY(r.sources->channels().isEmpty());

    QFile bad(dir.filePath("latin1.m3u"));
    QVERIFY(bad.open(QIODevice::WriteOnly));
    // The byte e9 is an accented letter in Latin-1, but in UTF-8 it must be followed by
    // continuation bytes and here a line break follows. Such a file is refused rather than loaded
    // with damaged names.
    bad.write("#EXTM3U\n#EXTINF:-1,Caf\xe9\nhttp://x/1\n");
    // Closing flushes the text to disk; the manager opens the file by name on its own.
    bad.close();
    r.sources->switchSource(UserSource::create("F", SourceType::m3uFile(bad.fileName()), r.clock.now()));
    QVERIFY_THROWS_EXCEPTION(M3UError, await(r.sources->loadContent()));

    // An address that is no web address ends the load with an error, not an empty list.
    r.sources->switchSource(UserSource::create("U", SourceType::m3u("not an address"), r.clock.now()));
    QVERIFY_THROWS_EXCEPTION(Error, await(r.sources->loadContent()));
    QVERIFY(r.sources->channels().isEmpty());
}

void TestSourceManager::playlistAddressWithCredentialsIsKeptSecret()
{
    XtreamFixture fx;
    fx.server.route("/get.php", Reply::file(dataPath("sources/playlist.m3u"), "audio/x-mpegurl"));
    // The password sits inside the address here, so taking out a password field would not be
    // enough. The complete address goes into the secret store, in the same account that holds the
    // password of an Xtream source.
    const QString address = fx.baseUrl() + "/get.php?username=bob&password=hunter2&type=m3u";
    Registry r;
    r.sources->switchSource(UserSource::create("P", SourceType::m3u(address), r.clock.now()));
    await(r.sources->loadContent());
    QCOMPARE(r.sources->channels().size(), 3);
    QVERIFY(!r.store()->stringValue(SourceManager::sourceKey)->contains("hunter2"));
    QTRY_COMPARE(r.stores.secrets.rawValue(SourceManager::passwordAccount), address.toUtf8());

    // After a restart the source comes back whole and loads.
    auto reopened = r.stores.reopen();
    SourceManager again(reopened.get(), &r.stores.secrets, &r.network, &r.clock);
    await(again.waitUntilRestored());
    QVERIFY(again.isConfigured());
    QCOMPARE(again.currentSource()->type.asM3U()->url, address);
    await(again.waitUntilIdle());
    // Nothing called startLoading on this manager: the restore itself began the load, and the
    // three channels show that it used the full address with its query.
    QCOMPARE(again.channels().size(), 3);

    // A secret that belongs to another address is not taken for this one.
    r.stores.secrets.setRawValue(SourceManager::passwordAccount, "http://other.example/x.m3u?password=zzz");
    auto third = r.stores.reopen();
    SourceManager other(third.get(), &r.stores.secrets, &r.network, &r.clock);
    await(other.waitUntilRestored());
    QVERIFY(!other.isConfigured());
    QVERIFY(third->contains(SourceManager::sourceKey)); // kept for when the secret is back
}

void TestSourceManager::playlistLoadsBackToBackPublishOnce()
{
    FixtureServer web;
    QVERIFY(web.listen());
    Reply slow = Reply::file(dataPath("sources/playlist.m3u"), "audio/x-mpegurl");
    // The delay would leave the first load unfinished if its request were sent. The two starts
    // below follow each other without a return to the event loop, so the second replaces the first
    // before that happens.
    slow.delayMs = 200;
    web.route("/list.m3u", slow);
    Registry r;
    r.sources->switchSource(UserSource::create("P", SourceType::m3u(web.baseUrl() + "/list.m3u"), r.clock.now()));
    CategoriesCounter posts;
    r.sources->startLoading();
    r.sources->startLoading();
    await(r.sources->waitUntilIdle());
    QCOMPARE(posts.count, 1);
    QCOMPARE(r.sources->channels().size(), 3);
    // The first load was aborted before its request got out.
    QCOMPARE(web.requestCount("/list.m3u"), 1);
}

// With no source chosen, a request must end in a typed error and not in an empty result. Loading,
// stream addresses and seasons use StalkerAPIError, while catch-up uses SourceManagerError.
void TestSourceManager::loadWithoutSourceFails()
{
    Registry r;
    try {
        await(r.sources->loadContent());
        QFAIL("expected no data");
    } catch (const StalkerAPIError &e) {
        QCOMPARE(e.kind(), StalkerAPIError::Kind::noData);
    }
    QVERIFY_THROWS_EXCEPTION(StalkerAPIError, await(r.sources->getStreamURL(Channel{})));
    QVERIFY_THROWS_EXCEPTION(StalkerAPIError, await(r.sources->loadSeasons(Series{})));
    try {
        await(r.sources->catchupURL(Channel{}, EPGProgram{}));
        QFAIL("expected an error");
    } catch (const SourceManagerError &e) {
        // The code is compared as a number, so this pins the numeric value and not just the name
        // of the enumerator.
        QCOMPARE(int(e.code()), 1);
        QCOMPARE(e.description(), L(QStringLiteral("error.sources.no_source")));
    }
}

void TestSourceManager::playableURLs()
{
    FixtureServer web;
    QVERIFY(web.listen());
    // Answers whatever path is asked for; the test is interested in the recorded request, not in
    // the reply.
    web.setFallback([](const RecordedRequest &) { return Reply::text("ok"); });
    Registry r;
    r.store()->setValue("catchupTimezoneOffset", 2);
    // The user and password are made of characters that have a meaning in an address. Unescaped,
    // the slash would add a path segment and the # would cut the rest of the address off.
    r.sources->switchSource(xtreamSource(web.baseUrl(), QStringLiteral("u/1"), QStringLiteral("p#?%")));
    Channel c;
    c.id = QUuid::createUuid();
    c.name = QStringLiteral("C");
    c.streamId = QStringLiteral("42");
    // The address already in the channel carries x and y where the credentials go. They must not
    // survive: the result is expected to hold those of the current source.
    c.streamURL = QUrl(web.baseUrl() + "/live/x/y/42.m3u8");
    const QUrl live = await(r.sources->getStreamURL(c));
    // The credentials reach the server as they are, each inside its own path segment.
    QNetworkReply *reply = r.network.get(QNetworkRequest(live));
    QVERIFY(waitFor([&] { return reply->isFinished(); }));
    reply->deleteLater();
    QCOMPARE(web.lastRequest().target, QByteArray("/live/u%2F1/p%23%3F%25/42.m3u8"));
    const QStringList parts = web.lastRequest().path.split('/');
    QVERIFY(parts.size() >= 4);

    EPGProgram p;
    // Worked example for the catch-up address: 18:00 UTC with the stored offset of 2 hours gives
    // 20-00, and 3600 seconds give a length of 60 minutes, hence /60/2026-03-05:20-00/.
    p.start = QDateTime(QDate(2026, 3, 5), QTime(18, 0), Qt::UTC);
    p.end = p.start.addSecs(3600);
    const QUrl catchup = await(r.sources->catchupURL(c, p));
    QVERIFY(catchup.toString(QUrl::FullyEncoded).endsWith("/timeshift/u%2F1/p%23%3F%25/60/2026-03-05:20-00/42.ts"));

    Channel noId = c;
    // The channel still has a stream address, but for an account source that is no substitute for
    // the stream id, so the call ends with invalidURL.
    noId.streamId.reset();
    try {
        await(r.sources->getStreamURL(noId));
        QFAIL("expected invalid URL");
    } catch (const StalkerAPIError &e) {
        QCOMPARE(e.kind(), StalkerAPIError::Kind::invalidURL);
    }
    // Clears the record so that the count below covers loadSeasons alone. A series without an id
    // gives an empty list, and the server is not asked at all.
    web.clearRequests();
    QVERIFY(await(r.sources->loadSeasons(Series{})).isEmpty());
    QCOMPARE(web.requestCount(), 0);

    // For a playlist the addresses in channels, movies and episodes are final and come back
    // unchanged. No load is needed first; the switch alone decides how they are treated.
    r.sources->switchSource(UserSource::create("P", SourceType::m3u(web.baseUrl() + "/list.m3u"), r.clock.now()));
    QCOMPARE(await(r.sources->getStreamURL(c)), c.streamURL);
    Movie m;
    m.videoURL = QUrl("http://x/movie.mp4");
    QCOMPARE(await(r.sources->getMovieStreamURL(m)), m.videoURL);
    Episode e;
    e.videoURL = QUrl("http://x/e1.mkv");
    QCOMPARE(await(r.sources->getEpisodeStreamURL(e)), e.videoURL);
    // Even with an id there are no seasons to fetch for a playlist, so the result is an empty list
    // and not an error.
    Series withId;
    withId.seriesId = 5;
    QVERIFY(await(r.sources->loadSeasons(withId)).isEmpty());
    try {
        await(r.sources->catchupURL(c, p));
        QFAIL("expected an error");
    } catch (const SourceManagerError &err) {
        QCOMPARE(int(err.code()), 3);
        QCOMPARE(err.description(), L(QStringLiteral("error.sources.catchup_not_supported")));
    }
}

void TestSourceManager::stalkerPortalLoadsProgressively()
{
    FakePortal portal;
    QVERIFY(portal.listen());
    portal.setCatalogue("itv", FakePortal::generateChannels(1234));
    portal.setCatalogue("vod", FakePortal::generateMovies(250));
    // Sent with Crime first. The check below finds Animated at index 0, so the manager does not
    // simply keep the portal's order.
    portal.on("series", "get_categories", FakePortal::js(QJsonArray{
        QJsonObject{{"id", "20"}, {"title", "Crime"}}, QJsonObject{{"id", "21"}, {"title", "Animated"}}}));
    QJsonArray shows;
    for (int i = 1; i <= 35; ++i)
        shows.append(QJsonObject{{"id", QString::number(1000 + i)}, {"name", QStringLiteral("Show %1").arg(i)}});
    portal.setCatalogue("series", shows);

    Registry r;
    // Takes out the pause between page requests, which would otherwise add up over the many pages
    // of this catalogue.
    r.sources->stalkerAPI()->setPagePause(std::chrono::milliseconds(0));
    QSignalSpy inserted(r.sources->channelsModel(), &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(r.sources->channelsModel(), &QAbstractItemModel::modelReset);
    CategoriesCounter posts;
    QList<int> categorySizes;
    // Notes how many channels were published at each category notice, which shows at what points
    // in the paged load the categories are rebuilt.
    connect(r.sources.get(), &SourceManager::categoriesChanged, this,
            [&] { categorySizes << int(r.sources->channels().size()); });
    const UserSource source = UserSource::create("S", SourceType::stalker("00:1A:79:00:00:01", portal.url()), r.clock.now());
    r.sources->switchSource(source);
    await(r.sources->loadContent(), 60000);

    QCOMPARE(r.sources->channels().size(), 1234);
    QCOMPARE(r.sources->channelsModel()->rowCount(), 1234);
    QVERIFY(inserted.size() > 5); // rows appended page by page
    QCOMPARE(reset.size(), 0);
    // Categories are rebuilt at 500, at 1000 and at the end with 1234, but not at 600. Rows appear
    // page by page while the heavier grouping runs less often.
    QVERIFY(categorySizes.contains(500) && categorySizes.contains(1000) && categorySizes.contains(1234));
    QVERIFY(!categorySizes.contains(600));
    QVERIFY(!r.sources->categories().isEmpty());
    QCOMPARE(r.sources->movies().size(), 250);
    QVERIFY(!r.sources->vodCategories().isEmpty());
    QCOMPARE(r.sources->seriesCategories().size(), 2);
    QCOMPARE(r.sources->seriesCategories()[0].name, QStringLiteral("Animated"));
    QCOMPARE(r.sources->seriesCategories()[0].count, 20);
    // The portal has 35 shows, yet 40 entries are expected, 20 of them counted for the first
    // category. A show can therefore appear once in each category, and this list is not free of
    // repeats.
    QCOMPARE(r.sources->series().size(), 40);
    // An account load fills this map, a portal load leaves it empty.
    QVERIFY(r.sources->seriesByCategory().isEmpty());
    QVERIFY(r.sources->hasMinimalContent());
    QVERIFY(posts.count >= 6);
    QCOMPARE(r.sources->loadingStatus(), QStringLiteral("Spremno!"));
    QVERIFY(!r.sources->channelLoadProgress());
    QVERIFY(!r.sources->isLoadingChannels() && !r.sources->isLoadingSeries());

    // A favourite marked now is marked again by the next load.
    const Channel fifth = r.sources->channels()[4];
    // Marks the fifth channel and loads again without a switch. Checking its neighbour as well
    // rules out that the reload marks everything.
    r.sources->toggleChannelFavorite(fifth);
    QCOMPARE(r.sources->favoritesSourceKey(), QStringLiteral("127.0.0.1"));
    await(r.sources->loadContent(), 60000);
    QVERIFY(r.sources->channels()[4].isFavorite);
    QVERIFY(!r.sources->channels()[5].isFavorite);

    // A portal that refuses the handshake: the load fails and nothing changes.
    portal.on("stb", "handshake", Reply::html("Authorization failed.", 403));
    // A new registry has no channels and no earlier session with the portal, so the failure is
    // that of a first connection.
    Registry fresh;
    fresh.sources->switchSource(source);
    QVERIFY_THROWS_EXCEPTION(StalkerAPIError, await(fresh.sources->loadContent()));
    QVERIFY(fresh.sources->channels().isEmpty());
    QVERIFY(!fresh.sources->isLoadingChannels());
    // After a failed handshake the status goes back to empty instead of keeping a loading text on
    // screen.
    QCOMPARE(fresh.sources->loadingStatus(), QString());
}

// 350 channels in pages, 20 movies, no series; while `broken` holds, the
// third channel page answers with a gateway error.
static void serveChannelsBrokenAtPage3(FakePortal &portal, const bool &broken)
{
    portal.setCatalogue("itv", FakePortal::generateChannels(350));
    portal.setCatalogue("vod", FakePortal::generateMovies(20));
    portal.on("series", "get_categories", FakePortal::js(QJsonArray{}));
    // The handler keeps references to the portal and to the caller's flag, so both must live as
    // long as requests can arrive. In return, changing the flag takes effect from the next request
    // without setting the handler again.
    portal.on("itv", "get_ordered_list", [&portal, &broken](const RecordedRequest &request) {
        // With 100 channels to a page, 200 arrive before the failure and the remaining 150 are
        // missing.
        if (broken && request.queryValue("p") == QLatin1String("3"))
            return Reply::html("<h1>502 Bad Gateway</h1>", 502);
        return portal.catalogueReply(request);
    });
}

// A portal that fails part-way through its channel pages: what came stays,
// and the finished load says the catalogue is incomplete and why instead of
// "Spremno!"; the next whole load clears that.
void TestSourceManager::portalLoadCutShortSaysSo()
{
    FakePortal portal;
    QVERIFY(portal.listen());
    bool broken = true;
    serveChannelsBrokenAtPage3(portal, broken);

    Registry r;
    r.sources->stalkerAPI()->setPagePause(std::chrono::milliseconds(0));
    QSignalSpy issues(r.sources.get(), &SourceManager::loadIssueChanged);
    r.sources->switchSource(UserSource::create("S", SourceType::stalker("00:1A:79:00:00:01", portal.url()),
                                               r.clock.now()));
    // Losing some pages does not make loadContent throw; the shortfall is reported through
    // loadIssue instead.
    await(r.sources->loadContent(), 60000);

    QCOMPARE(r.sources->channels().size(), 200);
    QCOMPARE(r.sources->movies().size(), 20);
    const QString issue = r.sources->loadIssue();
    QVERIFY(!issue.isEmpty());
    QVERIFY(issues.count() >= 1);
    // The texts hold a %@ placeholder that is filled at run time, so only the part before it can
    // be compared.
    const QString lead = L(QStringLiteral("sources.catalogue_incomplete")).section(QStringLiteral("%@"), 0, 0);
    const QString part = L(QStringLiteral("sources.part_channels")).section(QStringLiteral("%@"), 0, 0);
    QVERIFY2(issue.startsWith(lead) && issue.contains(part), qPrintable(issue));
    // The movies arrived whole, so the message must not name them among the incomplete parts.
    QVERIFY(!issue.contains(L(QStringLiteral("sources.part_movies")).section(QStringLiteral("%@"), 0, 0)));
    QVERIFY(r.sources->loadingStatus() != QStringLiteral("Spremno!"));
    QCOMPARE(r.sources->loadingStatus(), issue);

    broken = false;
    await(r.sources->loadContent(), 60000);
    QCOMPARE(r.sources->channels().size(), 350);
    QVERIFY(r.sources->loadIssue().isEmpty());
    QCOMPARE(r.sources->loadingStatus(), QStringLiteral("Spremno!"));
}

namespace {

// The lead of a message with a placeholder: what stands before it.
QString leadOf(const QString &key)
{
    return L(key).section(QStringLiteral("%@"), 0, 0);
}

// The fewest channels the manager published from the moment it is made.
struct LeastChannels
{
    // Starts from the present count and lowers it at each channelsChanged. A list that is emptied
    // for a moment and then filled again leaves its trace here, while a check after the load would
    // miss it.
    explicit LeastChannels(SourceManager *m) : sources(m)
    {
        least = int(m->channels().size());
        QObject::connect(m, &SourceManager::channelsChanged, &guard,
                         [this] { least = std::min(least, int(sources->channels().size())); });
    }
    SourceManager *sources;
    // Context object of the connection: when it is destroyed the connection goes too, so the
    // lambda is not called with a dangling this. Declare the struct after the manager's owner so
    // that it is destroyed first.
    QObject guard;
    int least = 0;
};

} // namespace

void TestSourceManager::reloadThatFailsKeepsTheCatalogue_data()
{
    // The text selects the branch in the test that breaks the live list; "error" has no branch of
    // its own and falls to the last else.
    QTest::addColumn<QString>("breaker");
    QTest::newRow("reply past the size cap") << "size";
    QTest::newRow("more items than the cap") << "items";
    QTest::newRow("reply that never ends") << "endless";
    QTest::newRow("server error") << "error";
}

// A reconnect (the same account again) keeps the catalogue on screen while
// the new one loads; a list the server fails to send leaves the earlier one,
// and the sidebar's note says why. A later good load replaces the lists.
void TestSourceManager::reloadThatFailsKeepsTheCatalogue()
{
    QFETCH(QString, breaker);
    auto restore = qScopeGuard([] { setInputLimits(InputLimits()); });
    XtreamFixture fx;
    bool broken = false;
    // Takes over the fixture's route but passes other requests on to fx.answer, so its failing and
    // overrides settings keep working.
    fx.server.route("/player_api.php", [&](const RecordedRequest &request) {
        if (broken && breaker == "endless" && request.queryValue("action") == QLatin1String("get_live_streams")) {
            Reply r;
            // Called again for each further stretch of the body. The opening bracket is sent once
            // and the closing one never, so the array cannot end by itself. One item is 45 bytes
            // and a stretch is 22500, so the cap of 1048576 is passed in the 47th.
            r.produce = [](qint64 offset) {
                const QByteArray item = R"({"stream_id":1,"name":"a","category_id":"1"},)";
                return offset == 0 ? "[" + item.repeated(500) : item.repeated(500);
            };
            return r;
        }
        return fx.answer(request);
    });
    Registry r;
    const UserSource source = xtreamSource(fx.baseUrl());
    r.sources->switchSource(source);
    await(r.sources->loadContent());
    QCOMPARE(r.sources->channels().size(), 4);
    const QStringList categories = categoryNames(*r.sources);

    broken = true;
    InputLimits limits;
    QString reason;
    if (breaker == "size") {
        limits.maxReplyBytes = 800; // the live list is 896 bytes, the others less
        reason = SourceManager::limitMessage(InputLimitError(InputLimitError::Kind::replyTooLarge, 800));
    } else if (breaker == "items") {
        // The movie list has exactly 3 items and the cap is inclusive, so only the live list with
        // its 4 is refused.
        limits.maxListItems = 3;
        reason = SourceManager::limitMessage(InputLimitError(InputLimitError::Kind::tooManyItems, 3));
    } else if (breaker == "endless") {
        limits.maxReplyBytes = 1 << 20;
        reason = SourceManager::limitMessage(InputLimitError(InputLimitError::Kind::replyTooLarge, 1 << 20));
    } else {
        // The reason stays empty in this case, so only the general lines of the message are
        // checked later.
        fx.failing.insert("get_live_streams");
    }
    setInputLimits(limits);
    // Made after the first load and before the switch, so it starts at 4 and covers the switch
    // itself as well as the failing reload.
    LeastChannels least(r.sources.get());
    // Passing the same source again counts as a reconnect: the published lists stay until new ones
    // can take their place.
    r.sources->switchSource(source);
    r.sources->startLoading();
    await(r.sources->waitUntilIdle(), 30000);

    QCOMPARE(least.least, 4);
    QCOMPARE(r.sources->channels().size(), 4);
    QCOMPARE(r.sources->channelsModel()->rowCount(), 4);
    QCOMPARE(categoryNames(*r.sources), categories);
    QVERIFY(r.sources->hasMinimalContent());
    QCOMPARE(r.sources->movies().size(), 3);
    QCOMPARE(r.sources->series().size(), 2);
    const QString issue = r.sources->loadIssue();
    QVERIFY2(issue.startsWith(leadOf("sources.catalogue_not_reloaded")), qPrintable(issue));
    QVERIFY2(issue.contains(leadOf("sources.part_channels_kept")), qPrintable(issue));
    if (!reason.isEmpty())
        QVERIFY2(issue.contains(reason), qPrintable(issue));
    QCOMPARE(r.sources->loadingStatus(), issue);

    // The server mends and sends another list: it replaces the earlier one whole.
    broken = false;
    // Undoes every way of breaking the list, whichever row is running: the flag for the endless
    // reply, this set for the server error, and the limits for both caps.
    fx.failing.clear();
    setInputLimits(InputLimits());
    fx.overrides.insert("get_live_streams",
                        R"([{"stream_id":7,"name":"Seven","category_id":"1"},{"stream_id":8,"name":"Eight","category_id":"1"},)"
                        R"({"stream_id":9,"name":"Nine","category_id":"1"},{"stream_id":10,"name":"Ten","category_id":"1"},)"
                        R"({"stream_id":11,"name":"Eleven","category_id":"1"}])");
    // Counts from here on, so the one reset expected below belongs to the good reload. The first
    // fill of an empty model uses insertion instead.
    QSignalSpy reset(r.sources->channelsModel(), &QAbstractItemModel::modelReset);
    await(r.sources->loadContent());
    QCOMPARE(r.sources->channels().size(), 5);
    QCOMPARE(r.sources->channels()[0].name, QStringLiteral("Seven"));
    // The view rows are new rows, not four old ones and one appended.
    QCOMPARE(reset.size(), 1);
    QCOMPARE(r.sources->channelsModel()->get(0).value("name").toString(), QStringLiteral("Seven"));
    QVERIFY(r.sources->loadIssue().isEmpty());
    QCOMPARE(r.sources->loadingStatus(), QStringLiteral("Spremno!"));
}

void TestSourceManager::playlistReloadThatFailsKeepsTheChannels()
{
    FixtureServer web;
    QVERIFY(web.listen());
    web.route("/list.m3u", Reply::file(dataPath("sources/playlist.m3u"), "audio/x-mpegurl"));
    Registry r;
    const UserSource source = UserSource::create("P", SourceType::m3u(web.baseUrl() + "/list.m3u"), r.clock.now());
    r.sources->switchSource(source);
    await(r.sources->loadContent());
    QCOMPARE(r.sources->channels().size(), 3);

    InputLimits limits;
    // Smaller than the playlist fixture, so the second load is refused although the first one of
    // the same file went through.
    limits.maxPlaylistBytes = 64;
    setInputLimits(limits);
    auto restore = qScopeGuard([] { setInputLimits(InputLimits()); });
    r.sources->switchSource(source);
    // A playlist is a single list, so its refusal makes the whole load throw, while an account
    // load goes on when one list is refused. The kept channels and the note are the same in both
    // cases.
    QVERIFY_THROWS_EXCEPTION(InputLimitError, await(r.sources->loadContent()));
    QCOMPARE(r.sources->channels().size(), 3);
    QCOMPARE(r.sources->categories().size(), 2);
    const QString issue = r.sources->loadIssue();
    QVERIFY2(issue.contains(leadOf("sources.part_channels_kept")), qPrintable(issue));
    QVERIFY2(issue.contains(SourceManager::limitMessage(InputLimitError(InputLimitError::Kind::playlistTooLarge, 64))),
             qPrintable(issue));

    // Another playlist is another source: nothing of this one stays.
    r.sources->switchSource(UserSource::create("Q", SourceType::m3u(web.baseUrl() + "/other.m3u"), r.clock.now()));
    QVERIFY(r.sources->channels().isEmpty());
    QVERIFY(r.sources->loadIssue().isEmpty());
}

void TestSourceManager::portalReloadReplacesOnlyWholeLists()
{
    FakePortal portal;
    QVERIFY(portal.listen());
    bool broken = false;
    serveChannelsBrokenAtPage3(portal, broken);
    Registry r;
    r.sources->stalkerAPI()->setPagePause(std::chrono::milliseconds(0));
    const UserSource source = UserSource::create("S", SourceType::stalker("00:1A:79:00:00:01", portal.url()),
                                                 r.clock.now());
    r.sources->switchSource(source);
    await(r.sources->loadContent(), 60000);
    // The complete list has to be there first; without it the cut-short reload would have nothing
    // to keep and would leave its 200 channels.
    QCOMPARE(r.sources->channels().size(), 350);

    // Page 3 fails: the 200 channels before it do not replace the 350.
    broken = true;
    LeastChannels least(r.sources.get());
    r.sources->switchSource(source);
    await(r.sources->loadContent(), 60000);
    // The count did not fall to 100 or 200 along the way. When a list is already published, new
    // pages are held back until the set is complete, unlike the first load, which shows them as
    // they come.
    QCOMPARE(least.least, 350);
    QCOMPARE(r.sources->channels().size(), 350);
    QCOMPARE(r.sources->movies().size(), 20);
    QVERIFY2(r.sources->loadIssue().contains(leadOf("sources.part_channels_kept")), qPrintable(r.sources->loadIssue()));

    // A whole reload replaces them at once.
    broken = false;
    // The handler set earlier still answers and asks the portal for its current catalogue, so the
    // shorter list is served without setting it again.
    portal.setCatalogue("itv", FakePortal::generateChannels(120));
    QSignalSpy changes(r.sources.get(), &SourceManager::channelsChanged);
    await(r.sources->loadContent(), 60000);
    QCOMPARE(r.sources->channels().size(), 120);
    // One change notice for 120 channels that come in more than one page: the old list is replaced
    // in a single step.
    QCOMPARE(changes.size(), 1);
    QVERIFY(r.sources->loadIssue().isEmpty());
}

// Runs the tests under a QCoreApplication, which supplies the event loop that the network code and
// the waits need, without a display. The moc file is included below because the Q_OBJECT class is
// defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestSourceManager)
#include "tst_source_manager.moc"
