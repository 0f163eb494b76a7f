/*
 * Drives the start screen, its server cards and its sheets in a real window, against a loopback
 * provider and temporary stores. A test builds an App, writes settings and saved servers into it,
 * and then starts it; the order matters because the app reads them as it starts. From there it
 * acts through the view models or with synthetic clicks and keys, and polls with waitFor, since
 * loads and animations finish at their own pace. Results are read from the item tree, from the
 * models and from pixels of a grabbed image.
 */
#include "ServerTestEnv.h"

#include "app/LanguageManager.h"
#include "providers/http/UrlHelpers.h"
#include "sources/ServerProbe.h"
#include "support/UiHarness.h"
#include "ui/servers/AddServerModel.h"
#include "ui/servers/EditServerModel.h"
#include "ui/servers/ServerSelectionModel.h"

#include <QQmlContext>
#include <QQuickItem>
#include <QtTest>

using namespace kalvane;
using namespace kalvane::test;

namespace {

// Pumps the event loop until done() holds or ms have passed. The answer comes from one more call
// after the loop, so a condition that turns true in the last pass still counts. On success done()
// therefore runs at least twice: it must be repeatable, and a condition that collects items has to
// clear its list first.
bool waitFor(const std::function<bool()> &done, int ms = 10000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// Looks a key up in the language the app is running in, so the same expectation holds for the
// English and the Croatian rows of a test.
QString L(const char *key) { return LanguageManager::shared()->localized(QString::fromLatin1(key)); }

// An item's opacity property does not include its ancestors', so the whole parent chain is walked.
// An opacity just above 0 already counts as shown; a test that needs the end of a fade compares
// drawnOpacity instead. A null item is not shown, which lets callers pass the result of a failed
// search.
bool shown(QQuickItem *item)
{
    if (!item)
        return false;
    for (QQuickItem *p = item; p; p = p->parentItem())
        if (!p->isVisible() || p->opacity() <= 0)
            return false;
    return true;
}

// The opacity an item is drawn with: its own times its ancestors'.
qreal drawnOpacity(QQuickItem *item)
{
    // An item at 0.5 inside a parent at 0.5 gives 0.25. A null item leaves the product at 1, as if
    // fully opaque, so callers check that the item exists first.
    qreal o = 1;
    for (QQuickItem *p = item; p; p = p->parentItem())
        o *= p->opacity();
    return o;
}

// How far two colours are apart, per channel at most.
int distance(QColor a, QColor b)
{
    // The largest of the three differences, with alpha left out: (10, 132, 255) against (30, 130,
    // 250) gives 20, 2 and 5, so 20.
    return qMax(qAbs(a.red() - b.red()), qMax(qAbs(a.green() - b.green()), qAbs(a.blue() - b.blue())));
}

// Scene coordinates are in logical units while a grabbed image is in device pixels, hence the
// factor. At a ratio of 2 a centre at (100, 40) is read from pixel (200, 80). The offset is added
// in the item's own coordinates, before the mapping.
QColor colourAtCentre(QQuickWindow *window, const QImage &image, QQuickItem *item, QPointF offset = {})
{
    const QPointF p = item->mapToScene(QPointF(item->width() / 2, item->height() / 2) + offset);
    const qreal dpr = window->devicePixelRatio();
    return image.pixelColor(int(p.x() * dpr), int(p.y() * dpr));
}

// The share of an item's pixels that are strongly blue: a symbol's ink.
double blueInk(QQuickWindow *window, const QImage &image, QQuickItem *item)
{
    const qreal dpr = window->devicePixelRatio();
    const QRectF r = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    int blue = 0, all = 0;
    for (int y = int(r.top() * dpr); y < int(r.bottom() * dpr); ++y)
        for (int x = int(r.left() * dpr); x < int(r.right() * dpr); ++x, ++all) {
            const QColor c = image.pixelColor(x, y);
            // The comparison adds 1 or 0. (10, 132, 255) counts, since 255 is above 180 and above
            // 10 + 80; white does not, because its red is as high as its blue.
            blue += c.blue() > 180 && c.blue() > c.red() + 80;
        }
    // An item without area covers no pixels and gives 0 instead of a division by zero.
    return all ? double(blue) / all : 0;
}

// Items by name in the visual tree (delegates have no QObject parent to search).
void itemsNamed(QQuickItem *root, const QString &name, QList<QQuickItem *> &out)
{
    // Depth first, and matching items are searched too. Hits are appended without clearing the
    // list, and the root itself is not compared. The order is that of the item tree, which need
    // not be the order on screen, so tests pick a card by its text and not by its index.
    for (QQuickItem *child : root->childItems()) {
        if (child->objectName() == name)
            out << child;
        itemsNamed(child, name, out);
    }
}

// Drawn in full: inside every clipping ancestor and the window.
bool fullyInView(QQuickItem *item)
{
    if (!shown(item))
        return false;
    const QRectF rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    // Starts at the parent, because an item's own clip cuts its children and not itself. Both
    // rectangles are compared in scene coordinates, so a list scrolled half past the item fails
    // here although shown() is true.
    for (QQuickItem *p = item->parentItem(); p; p = p->parentItem()) {
        if (p->clip() && !p->mapRectToScene(QRectF(0, 0, p->width(), p->height())).contains(rect))
            return false;
    }
    return item->window() && QRectF(QPointF(0, 0), item->window()->size()).contains(rect);
}

void click(QQuickWindow *window, QQuickItem *item)
{
    // A failing QVERIFY in a helper returns from the helper alone: the test is marked as failed,
    // but its body goes on with the next line.
    QVERIFY(item);
    const QPointF p = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, p.toPoint());
}

// The app under test with its settings written before it starts.
struct App
{
    UiHarness ui;
    FixtureServer provider;
    // Read when a request arrives, not when the route is set up, so a test can change it after the
    // constructor has run. It applies to the account request; requests with an action get an empty
    // array regardless.
    int xtreamStatus = 200;
    // Null until start(), or a test that starts the app by hand, fills it. find(), popupOpen(),
    // model() and content() search from this window.
    QQuickWindow *window = nullptr;

    App()
    {
        provider.listen();
        // The handler keeps a pointer to this App, so the object has to stay where it was built;
        // tests hold it as a local variable.
        provider.route(QStringLiteral("/player_api.php"), [this](const RecordedRequest &r) {
            if (r.query.hasQueryItem(QStringLiteral("action")))
                return Reply::json("[]");
            return Reply::json(R"({"user_info":{"auth":1,"status":"Active"},"server_info":{}})", xtreamStatus);
        });
        provider.route(QStringLiteral("/playlist.m3u"),
                       Reply::text("#EXTM3U\n#EXTINF:-1 group-title=\"News\",One\nhttp://127.0.0.1:9/one.ts\n",
                                   "audio/x-mpegurl"));
        set("autoTestServers", false);
    }
    // Members are destroyed after this body, the last declared first, so the provider goes before
    // the harness with the app in it. The wait runs the event loop while both still exist.
    ~App()
    {
        // Let loads started by a connect finish against the provider.
        QTest::qWait(300);
    }

    void set(const QString &key, const QVariant &value) { ui.stores().settings->setValue(key, value); }
    // Replaces the saved list in the settings store without telling a running registry, so it has
    // to come before the root is created.
    void seed(const QList<Server> &list)
    {
        set("saved_servers_v3", QString::fromUtf8(serversToJson(list, true)));
    }

    // The root comes first, because its server manager takes the shortened pauses and timeouts,
    // and the window follows, because loading it may already start a connect. stateSwitches does
    // these steps itself, as it needs a longer timeout and has to see the connect that this method
    // waits out.
    QQuickWindow *start()
    {
        ui.createRoot();
        ServerManager *servers = ui.root()->serverManager();
        servers->setTestPauseMs(0);
        servers->setLoadDelayMs(0);
        servers->setTimeoutUnitMs(50);
        window = ui.startApp();
        if (!window)
            return nullptr;
        // A fixed size keeps sample points that are given as offsets, such as 200 left of the
        // banner's centre, inside their items.
        window->resize(1200, 780);
        // The splash goes after half a second; an automatic connect may follow.
        waitFor([this] { return !shown(find("splash")); }, 3000);
        // Neither wait's result is checked: after a timeout the window is returned all the same,
        // and the test's own waits report what is missing. model() is tested for null because it
        // is looked up by name in a scene that may still be loading.
        waitFor([this] { return model() && !model()->isAutoConnecting(); }, 5000);
        return window;
    }

    QQuickItem *find(const QString &name) const { return UiHarness::find<QQuickItem>(window, name); }
    // A sheet or alert is a popup, not an item.
    bool popupOpen(const QString &name) const
    {
        // A sheet that has not been created counts as closed, so waiting for a popup to go also
        // succeeds once its object is gone.
        QObject *popup = UiHarness::find<QObject>(window, name);
        return popup && popup->property("visible").toBool();
    }
    ServerSelectionModel *model() const { return UiHarness::find<ServerSelectionModel>(window, "serverSelectionModel"); }
    QQuickItem *content() const { return window->contentItem(); }

    // Builds a record without saving it; seed() does that. The address is the provider's base plus
    // path, and for portals and playlists it is held twice, in url and in the field of that type.
    // A test that alters it, as the masked playlist does, has to change both.
    Server server(const QString &name, ServerType type, const QString &path, bool available) const
    {
        Server s;
        s.id = QUuid::createUuid();
        s.name = name;
        s.type = type;
        s.url = provider.baseUrl() + path;
        if (type == ServerType::xtream) {
            s.username = QStringLiteral("viewer");
            s.password = QStringLiteral("secret");
        } else if (type == ServerType::stalker) {
            s.portalURL = s.url;
            s.macAddress = QStringLiteral("00:1A:79:00:00:01");
        } else {
            s.m3uURL = s.url;
        }
        // Records built one after the other get nearly the same time. A test that depends on which
        // server was connected last sets this field itself.
        s.lastConnected = QDateTime::currentDateTimeUtc();
        s.isAvailable = available;
        s.lastTested = QDateTime::currentSecsSinceEpoch() - 2 * 3600;
        return s;
    }

    // Three servers as a user might have them; none answers the automatic connect.
    void seedThree()
    {
        // The default server's account request is refused, so the automatic connect ends and the
        // start screen stays instead of giving way to the main view.
        xtreamStatus = 401;
        Server home = server("Home IPTV", ServerType::xtream, "", true);
        home.isDefault = true;
        // The extra hour keeps the remaining time above five whole days while the test runs: 5
        // days and 1 hour less a few seconds still holds five full days, where exactly 5 days
        // would soon drop to four.
        home.expiryDate = QDateTime::currentDateTimeUtc().addDays(5).addSecs(3600);
        home.isTrial = true;
        Server portal = server("Sports Portal", ServerType::stalker, "/c/", true);
        // No route is set up for /gone.m3u, and the record is marked unavailable, so the three
        // cards cover a default trial account, a working portal and a server that is offline.
        Server list = server("Old Playlist", ServerType::m3u, "/gone.m3u", false);
        seed({home, portal, list});
        homeId = home.id.toString();
    }
    QString homeId;
};

} // namespace

// Each test builds its own App, so stores, provider and window start fresh and tests can run alone
// or in another order. The view models' default delays are the exception: they are static and set
// once for the whole run.
class TestServerScreens : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // These defaults have to be in place before a test creates the models. The 200 ms close
        // delay also sets the scale for the tests: addProblemStaysInView waits 800 ms, four times
        // as long, to show that a sheet was not closed.
        ServerSelectionModel::setDefaultTimeScale(0.2);
        AddServerModel::setDefaultCloseDelayMs(200);
        EditServerModel::setDefaultCloseDelayMs(200);
    }

    void startScreen_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QString>("language");
        // Two layouts, two themes and two languages make eight rows, with tags such as
        // "grid-dark-hr" that match the names of the saved images.
        for (const char *layout : {"list", "grid"})
            for (const char *theme : {"dark", "light"})
                for (const char *language : {"en", "hr"})
                    QTest::addRow("%s-%s-%s", layout, theme, language) << layout << theme << language;
    }
    void startScreen()
    {
        QFETCH(QString, layout);
        QFETCH(QString, theme);
        QFETCH(QString, language);
        App app;
        app.set("serverViewMode", layout);
        app.set("appTheme", theme);
        app.set("appLanguage", language);
        app.set("hasSeenWelcomeGuide", true);
        app.seedThree();
        QVERIFY(app.start());
        // The list state is reached once the refused automatic connect is over; before that the
        // screen may still show the connecting view.
        QVERIFY(waitFor([&] { return app.model()->contentState() == "list"; }));
        // The root view fades in; on a busy machine that takes longer than its 300 ms.
        QVERIFY(waitFor([&] { return app.find("addServerButton") && drawnOpacity(app.find("addServerButton")) > 0.999; }));

        QVERIFY(shown(app.find(layout == "grid" ? "serverGridLayout" : "serverListLayout")));
        // A layout that was not created passes as well, since shown() is false for null.
        QVERIFY(!shown(app.find(layout == "grid" ? "serverListLayout" : "serverGridLayout")));
        QVERIFY(UiHarness::showsText(app.content(), L("server.your_servers")));
        QVERIFY(UiHarness::showsText(app.content(), "Home IPTV"));
        QVERIFY(UiHarness::showsText(app.content(), "Sports Portal"));
        QVERIFY(UiHarness::showsText(app.content(), L("server.add")));
        // The orange banner names the account that runs out in five days.
        QVERIFY(UiHarness::showsText(app.content(), LanguageManager::shared()->format("expiry.soon", {"Home IPTV"})));
        QVERIFY(UiHarness::showsText(app.content(), L("expiry.trial")));

        const QImage image = UiHarness::grab(app.window);
        UiHarness::save(image, QStringLiteral("start-%1-%2-%3").arg(layout, theme, language));
        const QColor background = image.pixelColor(4, image.height() / 2);
        // Lightness runs from 0 to 255. The two limits lie far apart, so a theme that was not
        // applied fails clearly while small changes of shade pass.
        QVERIFY2(theme == "dark" ? background.lightness() < 40 : background.lightness() > 220,
                 qPrintable(background.name()));
        const QColor add = colourAtCentre(app.window, image, app.find("addServerButton"), QPointF(0, 12));
        // A tolerance below 40 per channel accepts red up to 49, green from 93 to 171 and blue
        // from 216. That leaves room for blending and for theme variants, but not for a grey,
        // disabled look.
        QVERIFY2(distance(add, QColor(0x0A, 0x84, 0xFF)) < 40, qPrintable(add.name()));
        const QColor banner = colourAtCentre(app.window, image, app.find("expiryBanner"), QPointF(-200, 0));
        // Comparing two channels, not one fixed colour, lets the same check hold over the dark and
        // the light background.
        QVERIFY2(banner.red() > banner.blue(), qPrintable(banner.name())); // an orange tint
        // The header's symbol is drawn in blue ink.
        const double ink = blueInk(app.window, image, app.find("startLogo"));
        // More than a fifth of the logo's box has to be blue. A symbol that failed to load leaves
        // the background there and stays far below that.
        QVERIFY2(ink > 0.2, qPrintable(QString::number(ink)));
    }

    // Takes one server through the states of the screen in order: connecting, list, grid, list
    // again and empty. Each step needs the one before, as the server whose connect fails is the
    // one deleted at the end.
    void stateSwitches()
    {
        App app;
        app.set("hasSeenWelcomeGuide", true);
        // The delay keeps the attempt pending long enough to look at the connecting view, and the
        // 404 then makes it fail, so that the list follows with its message.
        app.provider.route(QStringLiteral("/slow.m3u"), [](const RecordedRequest &) {
            Reply r = Reply::text("#EXTM3U\n", "audio/x-mpegurl", 404);
            r.delayMs = 2500;
            return r;
        });
        Server slow = app.server("Slow List", ServerType::m3u, "/slow.m3u", true);
        app.seed({slow});
        // Started by hand, because App::start() returns after the automatic connect has ended and
        // the connecting view would be gone.
        app.ui.createRoot();
        // Long enough that a loaded machine still sees the connecting view before the attempt fails.
        app.ui.root()->serverManager()->setTimeoutUnitMs(400);
        app.window = app.ui.startApp();
        QVERIFY(app.window);
        // The automatic connect shows the connecting view with its own texts.
        QVERIFY(waitFor([&] { return shown(app.find("connectingView")); }));
        QVERIFY(waitFor([&] { return UiHarness::showsText(app.content(), L("server.auto_connecting")); }));
        QVERIFY(UiHarness::showsText(app.content(), L("server.connecting_last")));
        UiHarness::save(UiHarness::grab(app.window), "start-connecting");
        // The longer limit covers the 2.5 second reply and what follows a failed attempt.
        QVERIFY(waitFor([&] { return shown(app.find("serverListSection")); }, 15000));
        QVERIFY(!shown(app.find("connectingView")));
        QVERIFY(UiHarness::showsText(app.content(), L("status.auto_connect_fail")));

        // List to grid and back through the switch.
        click(app.window, app.find("viewMode_grid"));
        QVERIFY(waitFor([&] { return shown(app.find("serverGridLayout")); }));
        // The switch also has to save the choice. A key that was not written gives an empty
        // optional, which differs from "grid".
        QCOMPARE(app.ui.root()->settingsStore()->stringValue("serverViewMode"), std::optional<QString>("grid"));
        click(app.window, app.find("viewMode_list"));
        QVERIFY(waitFor([&] { return shown(app.find("serverListLayout")); }));

        // Deleting the last server leaves the empty state.
        app.model()->requestDelete(slow.id.toString());
        QVERIFY(waitFor([&] { return app.popupOpen("deleteAlert"); }));
        // requestDelete only opens the question; the server goes when the alert's action is
        // clicked.
        click(app.window, app.find("deleteAlertAction"));
        QVERIFY(waitFor([&] { return shown(app.find("emptyStateView")); }));
        QVERIFY(UiHarness::showsText(app.content(), L("server.no_servers")));
        QVERIFY(UiHarness::showsText(app.content(), LanguageManager::shared()->format("status.deleted", {"Slow List"})));
        QVERIFY(waitFor([&] { return !app.popupOpen("deleteAlert"); }));
        // The alert has closed by now; the pause lets what is left of the transition settle before
        // the image is taken.
        QTest::qWait(200);
        UiHarness::save(UiHarness::grab(app.window), "start-empty");
    }

    // A long list opens at once: only the cards in view are made.
    void longListMakesCardsInView_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("view");
        QTest::addColumn<QString>("card");
        QTest::newRow("list") << "list" << "serverListLayout" << "serverCardList";
        QTest::newRow("grid") << "grid" << "serverGridLayout" << "serverCardGrid";
    }
    void longListMakesCardsInView()
    {
        QFETCH(QString, layout);
        QFETCH(QString, view);
        QFETCH(QString, card);
        App app;
        app.set("hasSeenWelcomeGuide", true);
        app.set("serverViewMode", layout);
        QList<Server> many;
        // Built as unavailable, so the list holds plain offline cards and its length is what is
        // being tested.
        for (int i = 0; i < 2000; ++i)
            many << app.server(QStringLiteral("Server %1").arg(i), ServerType::m3u, "/gone.m3u", false);
        app.seed(many);
        QVERIFY(app.start());
        QVERIFY(waitFor([&] { return app.model() && app.model()->contentState() == "list"; }, 20000));
        QList<QQuickItem *> cards;
        QVERIFY(waitFor([&] {
            // The condition runs on each pass and itemsNamed appends, so without the clear the
            // same cards would be counted again and again.
            cards.clear();
            itemsNamed(app.find(view), card, cards);
            return !cards.isEmpty();
        }));
        // The limit is loose on purpose: how many cards exist depends on the window and on what
        // the view keeps ready outside it. Creating a card for each server would give 2000.
        QVERIFY2(!cards.isEmpty() && cards.size() < 100, qPrintable(QString::number(cards.size())));
        if (layout == "grid") {
            // Cards of a row line up, and rows do not overlap.
            const int columns = app.find(view)->property("columns").toInt();
            // With a single column, the second card and the card below the first would be the same
            // one, and the checks on rows would mean nothing. With 3 columns, rows 0 and 1 sit
            // side by side and row 3 lies under row 0.
            QVERIFY(columns > 1);
            auto cardOf = [&](int row) -> QQuickItem * {
                // Goes from the model's row to its name and then to the card, as the tree order
                // says nothing about rows. The whole text is compared, so "Server 1" does not
                // match "Server 10". The result is null when that card has not been created.
                const QString name = app.model()->cards()->row(row).value("name").toString();
                for (QQuickItem *c : cards)
                    if (c->findChild<QQuickItem *>("cardName")->property("text").toString() == name)
                        return c;
                return nullptr;
            };
            QQuickItem *first = cardOf(0);
            QQuickItem *second = cardOf(1);
            QQuickItem *below = cardOf(columns);
            QVERIFY(first && second && below);
            const QPointF a = first->mapToScene({0, 0});
            const QPointF b = second->mapToScene({0, 0});
            QCOMPARE(a.y(), b.y());
            QVERIFY(b.x() >= a.x() + first->width());
            QVERIFY(below->mapToScene({0, 0}).y() >= a.y() + first->height());
        }
        // The diagnostics follow the last card.
        QQuickItem *cardsView = app.find(view);
        QList<QQuickItem *> panels;
        itemsNamed(cardsView, "diagnosticsPanel", panels);
        // The view contains the panel once, not once per card or row.
        QCOMPARE(panels.size(), 1);
        QQuickItem *diagnostics = panels.first();
        auto diagnosticsInView = [&] {
            // The middle of the panel's top edge stands for the panel, so one taller than the view
            // still counts as reached.
            const QPointF top = diagnostics->mapToScene({diagnostics->width() / 2, 0});
            return shown(diagnostics)
                && cardsView->mapRectToScene(QRectF(0, 0, cardsView->width(), cardsView->height())).contains(top);
        };
        // It has to be out of sight first; otherwise finding it after the scroll would prove
        // nothing.
        QVERIFY(!diagnosticsInView());
        // The scroll method belongs to the QML view and is called by name. Should the call not get
        // through, the wait below fails.
        QMetaObject::invokeMethod(cardsView, "positionViewAtEnd");
        QVERIFY(waitFor(diagnosticsInView));
        UiHarness::save(UiHarness::grab(app.window), QStringLiteral("start-long-%1-end").arg(layout));
    }

    void sheets_data()
    {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("theme");
        QTest::newRow("add xtream dark") << "add-xtream" << "dark";
        QTest::newRow("add stalker light") << "add-stalker" << "light";
        QTest::newRow("add m3u dark") << "add-m3u" << "dark";
        QTest::newRow("edit dark") << "edit" << "dark";
        QTest::newRow("edit light") << "edit" << "light";
        QTest::newRow("guide dark") << "guide" << "dark";
        QTest::newRow("guide light") << "guide" << "light";
        QTest::newRow("delete alert") << "delete" << "dark";
    }
    void sheets()
    {
        QFETCH(QString, sheet);
        QFETCH(QString, theme);
        App app;
        app.set("appTheme", theme);
        app.set("hasSeenWelcomeGuide", true);
        app.seedThree();
        QVERIFY(app.start());
        ServerSelectionModel *vm = app.model();
        QVERIFY(waitFor([&] { return vm->contentState() == "list"; }));
        // Name the server by its id, not by where its card happens to sit yet.
        const QString home = app.homeId;

        QString expectText;
        QString popupName;
        if (sheet.startsWith("add")) {
            vm->setShowingAddServer(true);
            popupName = "addServerSheet";
            // Opening the sheet creates its model, so the pointer is looked up after this wait and
            // not before.
            QVERIFY(waitFor([&] { return UiHarness::find<AddServerModel>(app.window, "addServerModel"); }));
            auto *model = UiHarness::find<AddServerModel>(app.window, "addServerModel");
            // Cuts off "add-", so "add-stalker" selects "stalker".
            model->setServerType(sheet.mid(4));
            if (sheet == "add-stalker") {
                model->setPortalURL("portal.example/c/");
                // Three pairs where a MAC address has six, so the sheet has an error to show while
                // the portal address is fine.
                model->setMacAddress("00:1a:79");
                expectText = L("addserver.error.mac");
            } else if (sheet == "add-m3u") {
                model->setUrl("ftp://lists.example/all.m3u");
                expectText = L("addserver.error.url_scheme");
            } else {
                // Nothing is typed in this case: the hint that an address is required has to be
                // there from the start.
                expectText = L("addserver.server_url_required");
            }
        } else if (sheet == "edit") {
            vm->editServer(home);
            popupName = "editServerSheet";
            expectText = L("editserver.change_password");
        } else if (sheet == "guide") {
            vm->setShowWelcomeGuide(true);
            popupName = "welcomeGuideSheet";
            expectText = L("guide.step1.title");
        } else {
            vm->requestDelete(home);
            popupName = "deleteAlert";
            expectText = LanguageManager::shared()->format("alert.delete_confirm", {"Home IPTV"});
        }
        QVERIFY(waitFor([&] { return app.popupOpen(popupName); }));
        QTest::qWait(300); // the sheet's entry animation
        QVERIFY2(UiHarness::showsText(app.content(), expectText), qPrintable(expectText));
        if (sheet == "edit") {
            // The stored password never reaches the screen.
            auto *model = UiHarness::find<EditServerModel>(app.window, "editServerModel");
            QVERIFY(model);
            QCOMPARE(model->name(), QStringLiteral("Home IPTV"));
            // The saved record does have a password, "secret", so an empty field here means that
            // it was held back and not that there was none.
            QVERIFY(model->password().isEmpty());
            QVERIFY(!UiHarness::showsText(app.content(), "secret"));
        }
        const QImage image = UiHarness::grab(app.window);
        UiHarness::save(image, QStringLiteral("sheet-%1-%2").arg(sheet, theme));
        // Behind a modal sheet the screen is dimmed.
        const QColor corner = image.pixelColor(4, 4);
        // startScreen expects a lightness above 220 at the left edge of the light screen, so a
        // value below 140 shows that the overlay is drawn.
        QVERIFY2(corner.lightness() < (theme == "dark" ? 30 : 140), qPrintable(corner.name()));
    }

    void addFlowClosesSheet()
    {
        App app;
        app.set("hasSeenWelcomeGuide", true);
        QVERIFY(app.start());
        // The root view fades in, slower on a busy machine.
        QVERIFY(waitFor([&] { return shown(app.find("emptyStateView")); }));
        click(app.window, app.find("addFirstButton"));
        QVERIFY(waitFor([&] { return app.popupOpen("addServerSheet"); }));
        auto *model = UiHarness::find<AddServerModel>(app.window, "addServerModel");
        QVERIFY(model);
        // The button depends on the address, which is still empty; it is waited for again once one
        // is set.
        QVERIFY(!model->addEnabled());
        click(app.window, app.find("kind_m3u"));
        QCOMPARE(model->serverType(), QStringLiteral("m3u"));
        model->setUrl(app.provider.baseUrl().mid(7) + "/playlist.m3u");
        QVERIFY(waitFor([&] { return model->addEnabled(); }));
        QTest::qWait(200);
        click(app.window, app.find("addConfirm"));
        // The success text stands for the length of the close delay, so it is looked for before
        // the sheet is expected to go.
        QVERIFY(waitFor([&] { return UiHarness::showsText(app.content(), L("addserver.success")); }));
        QVERIFY(waitFor([&] { return !app.popupOpen("addServerSheet"); }, 5000));
        QVERIFY(waitFor([&] { return shown(app.find("serverListSection")); }));
        // No name was typed, so the new card carries the default one.
        QVERIFY(UiHarness::showsText(app.content(), "M3U Server"));
    }

    // In the smallest window, with the keyring's warning in the sheet, the
    // Xtream password lies below the add sheet's visible part: Tab scrolls
    // each field into sight as it takes the keyboard.
    void tabScrollsTheAddSheet()
    {
        App app;
        app.set("hasSeenWelcomeGuide", true);
        // Set before the start, so that the app comes up without a usable store and the warning
        // takes its room in the sheet.
        app.ui.stores().secrets.setUnavailable(true);
        QVERIFY(app.start());
        // start() has set 1200 by 780, so the small size has to come after it.
        app.window->resize(1024, 640);
        QVERIFY(waitFor([&] { return shown(app.find("emptyStateView")); }));
        click(app.window, app.find("addFirstButton"));
        QVERIFY(waitFor([&] { return app.popupOpen("addServerSheet"); }));
        QQuickItem *name = app.find("nameField");
        QVERIFY(waitFor([&] { return name->hasActiveFocus(); }));
        click(app.window, app.find("kind_xtream"));
        QVERIFY(waitFor([&] { return shown(app.find("secretStoreBanner")); }));
        // The click on the kind may have moved the focus. Putting it back on the name gives the
        // Tab sequence below a known first step.
        name->forceActiveFocus(Qt::TabFocusReason);
        QQuickItem *top = app.find("kind_xtream");
        QQuickItem *bottom = app.find("addConfirm");
        QVERIFY(top && bottom);
        // Each field Tab lands on up to the password is in sight.
        const qreal visibleTop = top->mapRectToScene(QRectF(0, 0, top->width(), top->height())).bottom();
        const qreal visibleBottom = bottom->mapToScene(QPointF(0, 0)).y();
        QStringList fields;
        // Ends at the password, or after eight Tabs if the focus does not get there.
        for (int i = 0; i < 8 && !fields.contains(QStringLiteral("passwordField")); ++i) {
            QTest::keyClick(app.window, Qt::Key_Tab);
            QQuickItem *item = app.window->activeFocusItem();
            QVERIFY(item);
            // Buttons and other stops between the fields use up a Tab but are not measured.
            if (!item->objectName().endsWith(QLatin1String("Field")))
                continue;
            fields << item->objectName();
            const QRectF box = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
            // Measured straight after the key press, without a wait, so the scroll has to be
            // complete by then. The whole box must fit, not just an edge of it.
            QVERIFY2(box.top() >= visibleTop && box.bottom() <= visibleBottom,
                     qPrintable(QStringLiteral("%1 at %2-%3, visible %4-%5").arg(item->objectName())
                                    .arg(box.top()).arg(box.bottom()).arg(visibleTop).arg(visibleBottom)));
        }
        // The loop also ends when its eight Tabs are used up, so reaching the password is checked
        // separately.
        QVERIFY2(fields.contains(QStringLiteral("passwordField")), qPrintable(fields.join(u' ')));
    }

    // A server that answers with a web page: the sheet stays open and says
    // so where it can be read; the card then says why Connect is off.
    void addProblemStaysInView()
    {
        App app;
        app.set("hasSeenWelcomeGuide", true);
        app.provider.route(QStringLiteral("/portal.html"), Reply::html("<html><body>Router login</body></html>"));
        QVERIFY(app.start());
        click(app.window, app.find("addFirstButton"));
        QVERIFY(waitFor([&] { return app.popupOpen("addServerSheet"); }));
        auto *model = UiHarness::find<AddServerModel>(app.window, "addServerModel");
        QVERIFY(model);
        model->setName("Router");
        model->setUrl(app.provider.baseUrl() + "/portal.html");
        model->setUsername("user");
        model->setPassword("secret");
        // The account request goes to a path below the typed address, so this one needs the web
        // page as its answer too. A plain missing path could be reported as a different problem.
        app.provider.route(QStringLiteral("/portal.html/player_api.php"),
                           Reply::html("<html><body>Router login</body></html>"));
        QVERIFY(waitFor([&] { return model->addEnabled(); }));
        click(app.window, app.find("addConfirm"));
        // The reason is put into the sentence just as the sheet does it, so both parts follow the
        // language in use.
        const QString said = LanguageManager::shared()->format("addserver.added_problem", {L("probe.not_xtream")});
        QVERIFY(waitFor([&] { return model->successMessage() == said; }));
        QQuickItem *banner = app.find("addSuccessBanner");
        // The text in the model is not enough: the banner has to be inside the scrolled form and
        // the window, where it can be read.
        QVERIFY(waitFor([&] { return fullyInView(banner); }, 3000));
        QTest::qWait(800);
        QVERIFY(app.popupOpen("addServerSheet")); // not closed behind the user's back
        click(app.window, app.find("addCancel"));
        QVERIFY(waitFor([&] { return !app.popupOpen("addServerSheet"); }, 3000));

        QVERIFY(waitFor([&] { return UiHarness::showsText(app.content(), L("card.reason.not_xtream")); }));
        // The card's hint is the general sentence, a space and then the reason the probe gave.
        QCOMPARE(app.model()->cards()->row(0).value("connectHint").toString(),
                 L("card.connect_disabled") + " " + L("probe.not_xtream"));
    }

    // Without a secret store, a playlist whose address carried a login is
    // known masked after a restart: both kinds of card say the password must
    // be entered again.
    void passwordToEnterAgainOnBothCards_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::newRow("list") << "list";
        QTest::newRow("grid") << "grid";
    }
    void passwordToEnterAgainOnBothCards()
    {
        QFETCH(QString, layout);
        App app;
        app.set("hasSeenWelcomeGuide", true);
        app.set("serverViewMode", layout);
        app.ui.stores().secrets.setUnavailable(true);
        // The start connects the default server (which refuses), not the playlist.
        app.xtreamStatus = 401;
        Server home = app.server("Home IPTV", ServerType::xtream, "", true);
        home.isDefault = true;
        Server playlist = app.server("Family Playlist", ServerType::m3u, "/get.php?username=u&password=secretpw", true);
        // Masks the login the way a saved address without a secret store has it. server() put the
        // plain address in both fields, so both are replaced.
        playlist.url = redactUrl(playlist.url);
        playlist.m3uURL = playlist.url;
        // A day older than the default server, so the playlist is not the last one connected and
        // is left out of the automatic connect.
        playlist.lastConnected = home.lastConnected.addDays(-1);
        app.seed({home, playlist});
        QVERIFY(app.start());
        QVERIFY(waitFor([&] { return shown(app.find("serverListSection")); }));
        const QString said = ProbeResult{ProbeResult::Kind::passwordNotKept}.shortMessage();
        // An empty text would make the search on the cards below meaningless.
        QVERIFY(!said.isEmpty());
        QVERIFY2(waitFor([&] { return UiHarness::showsText(app.content(), said); }, 5000), qPrintable(said));
        UiHarness::save(UiHarness::grab(app.window), "password-again-" + layout);
    }

    // The hint beside Connect can carry a server's own words: they show as
    // they stand, markup and all.
    void connectHintIsPlainText_data()
    {
        QTest::addColumn<QString>("card");
        QTest::newRow("list") << "ServerCardListView";
        QTest::newRow("grid") << "ServerCardGridView";
    }
    void connectHintIsPlainText()
    {
        QFETCH(QString, card);
        App app;
        // The image points at the loopback provider, so even if the markup were rendered the
        // request would stay on this machine.
        const QString hint = "<b>x</b><img src=\"" + app.provider.baseUrl() + "/x.png\">";
        // A small scene with just the card and a hand-written server object. The hint comes in as
        // a context property, so its quotes need no escaping inside the QML source.
        const QByteArray qml = "import QtQuick\nimport Kalvane\nItem {\n  " + card.toUtf8()
            + " { objectName: \"card\"; x: 20; y: 40; width: 700; server: ({ name: \"Gone\", status: \"offline\","
              " statusText: \"Offline\", isAvailable: false, connectHint: hostileHint }) }\n}\n";
        app.ui.createRoot();
        // Set before show() loads the scene, because the card's binding looks the name up as it is
        // created.
        app.ui.engine().rootContext()->setContextProperty(QStringLiteral("hostileHint"), hint);
        // This window belongs to the test and not to the App, whose own window stays null here.
        // Declared after the App, it is destroyed first, while the engine still exists.
        std::unique_ptr<QQuickWindow> window(app.ui.show(qml, QSize(800, 400)));
        QVERIFY(window);
        auto *cardItem = UiHarness::find<QQuickItem>(window.get(), "card");
        QVERIFY(cardItem);
        // The grid card shows its buttons while the pointer is over it.
        QTest::mouseMove(window.get(), centreOf(cardItem));
        QQuickItem *area = nullptr;
        QVERIFY(waitFor([&] {
            // Looked up afresh on each pass, since the area may not be visible until the card has
            // reacted to the pointer.
            area = visibleItem(window.get(), "cardConnectArea");
            return area && shown(area);
        }));
        QTest::mouseMove(window.get(), centreOf(area));
        QObject *tip = UiHarness::find<QObject>(window.get(), "connectHintTip");
        QVERIFY(tip);
        QVERIFY(waitFor([&] { return tip->property("opened").toBool(); }, 3000));
        auto *text = tip->property("contentItem").value<QQuickItem *>();
        QVERIFY(text);
        QCOMPARE(text->property("text").toString(), hint);
        // The text property holds the same string whether or not markup is rendered, so comparing
        // it is not enough and the format is checked as well.
        QCOMPARE(text->property("textFormat").toInt(), 0); // Text.PlainText
        UiHarness::save(UiHarness::grab(window.get()), "connect-hint-" + card);
    }

    // A first start from the keyboard: the guide shows where Return goes and
    // is paged through with it; then Tab goes round the start screen with
    // the ring on each control it reaches, Return acts on it, and Ctrl+,
    // opens the settings window.
    void keyboardAfterTheGuide()
    {
        App app;
        // hasSeenWelcomeGuide is not set here, so the guide opens by itself.
        QVERIFY(app.start());
        QVERIFY(waitFor([&] { return app.popupOpen("welcomeGuideSheet"); }, 3000));
        QQuickItem *forward = app.find("guideForward");
        QVERIFY(waitFor([&] { return forward->hasActiveFocus(); }));
        QQuickItem *ring = forward->findChild<QQuickItem *>("focusRing");
        QVERIFY(ring && ring->isVisible());
        for (int i = 0; i < 3; ++i) {
            // Gives the guide time to change pages, so that each Return acts on the page it is
            // meant for.
            QTest::qWait(250);
            QTest::keyClick(app.window, Qt::Key_Return);
        }
        QVERIFY(waitFor([&] { return !app.popupOpen("welcomeGuideSheet"); }));
        // With no server yet, the keyboard lands on the first server's button,
        // ringed, instead of on nothing.
        QQuickItem *addFirst = app.find("addFirstButton");
        QVERIFY(waitFor([&] { return addFirst->hasActiveFocus(); }));
        QQuickItem *addRing = addFirst->findChild<QQuickItem *>("focusRing");
        QVERIFY(addRing && addRing->isVisible());

        QStringList reached;
        // Twelve Tabs for five expected controls, so the focus comes round again wherever it
        // began. The names are collected and compared as a set, without fixing their order.
        for (int i = 0; i < 12; ++i) {
            QTest::keyClick(app.window, Qt::Key_Tab);
            QQuickItem *focused = app.window->activeFocusItem();
            // Focus on the window's content item means that no control has it, and a Return there
            // would do nothing visible.
            QVERIFY2(focused && focused != app.content(), qPrintable(QString::number(i)));
            QQuickItem *r = focused->findChild<QQuickItem *>("focusRing");
            QVERIFY2(r && r->isVisible(), qPrintable(focused->objectName()));
            reached << focused->objectName();
        }
        // The loop below presses Tab until addServerButton has the focus and has no limit of its
        // own, so it depends on this check.
        for (const char *name : {"guideButton", "settingsButton", "addServerButton", "guideLink", "addFirstButton"})
            QVERIFY2(reached.contains(QLatin1String(name)), qPrintable(reached.join(' ')));

        // Return on the focused Add button opens the add sheet; Escape closes it.
        while (app.window->activeFocusItem()->objectName() != QLatin1String("addServerButton"))
            QTest::keyClick(app.window, Qt::Key_Tab);
        QTest::keyClick(app.window, Qt::Key_Return);
        QVERIFY(waitFor([&] { return app.popupOpen("addServerSheet"); }));
        QTest::keyClick(app.window, Qt::Key_Escape);
        QVERIFY(waitFor([&] { return !app.popupOpen("addServerSheet"); }));

        auto *settings = UiHarness::find<QQuickWindow>(app.window, "settingsWindow");
        // The settings window exists from the start but is hidden, so the shortcut has to show it.
        QVERIFY(settings && !settings->isVisible());
        QTest::keyClick(app.window, Qt::Key_Comma, Qt::ControlModifier);
        QVERIFY(waitFor([&] { return settings->isVisible(); }));
        settings->close();
    }

    // A card's test, edit, delete and connect buttons are Tab stops in both
    // layouts: the keyboard on any of them shows them as the pointer does,
    // each with its ring. An alert opened from the keyboard takes it, Escape
    // closes only the alert, and the keyboard is back where it was.
    void cardButtonsByKeyboard_data()
    {
        // The grid card names its connect button differently, so the name comes with the row.
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("cardName");
        QTest::addColumn<QString>("connectName");
        QTest::newRow("list") << "list" << "serverCardList" << "cardConnect";
        QTest::newRow("grid") << "grid" << "serverCardGrid" << "cardConnectSmall";
    }
    void cardButtonsByKeyboard()
    {
        QFETCH(QString, layout);
        QFETCH(QString, cardName);
        QFETCH(QString, connectName);
        App app;
        app.set("serverViewMode", layout);
        app.set("hasSeenWelcomeGuide", true);
        app.seedThree();
        QVERIFY(app.start());
        QVERIFY(waitFor([&] { return app.model()->contentState() == "list"; }));
        QVERIFY(waitFor([&] { return app.find("addServerButton") && drawnOpacity(app.find("addServerButton")) > 0.999; }));
        // The pointer away from every card.
        QTest::mouseMove(app.window, QPoint(2, app.window->height() - 2));

        // Sports Portal is saved as available, so its Connect button can be used and belongs to
        // the Tab order. The unavailable playlist would not do here.
        QList<QQuickItem *> cards;
        itemsNamed(app.content(), cardName, cards);
        QQuickItem *card = nullptr;
        for (QQuickItem *c : cards)
            if (shown(c) && UiHarness::showsText(c, "Sports Portal"))
                card = c;
        QVERIFY(card);
        QQuickItem *actions = UiHarness::findItem(card, "cardActions");
        QVERIFY(actions);
        // The buttons have to be hidden before the keyboard arrives; otherwise seeing them later
        // would prove nothing.
        QVERIFY(waitFor([&] { return drawnOpacity(actions) == 0; }));

        auto focused = [&] { return app.window->activeFocusItem(); };
        auto ringShown = [&](QQuickItem *item) {
            QQuickItem *ring = item ? item->findChild<QQuickItem *>("focusRing") : nullptr;
            return ring && ring->isVisible();
        };
        auto inCard = [&](QQuickItem *item) {
            for (QQuickItem *p = item; p; p = p->parentItem())
                if (p == card)
                    return true;
            return false;
        };
        // Keys and focus rings depend on an active window, so the test stops here if the platform
        // does not activate it.
        app.window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(app.window));
        QQuickItem *test = UiHarness::findItem(card, "cardTest");
        // Tabs from wherever the focus starts, up to 40 stops. The comparison is by item and not
        // by name, since each card has a cardTest of its own.
        for (int i = 0; i < 40 && focused() != test; ++i)
            QTest::keyClick(app.window, Qt::Key_Tab);
        QCOMPARE(focused(), test);
        const QStringList order{"cardTest", "cardEdit", "cardDelete", connectName};
        for (int i = 0; i < order.size(); ++i) {
            // The first button already has the focus from the loop above, so Tab is pressed from
            // the second one on.
            if (i > 0)
                QTest::keyClick(app.window, Qt::Key_Tab);
            QCOMPARE(focused()->objectName(), order[i]);
            QVERIFY2(inCard(focused()), qPrintable(order[i]));
            QVERIFY2(ringShown(focused()), qPrintable(order[i]));
            QVERIFY2(waitFor([&] { return drawnOpacity(actions) > 0.999; }), qPrintable(order[i]));
        }
        // Leaving the card hides them again; coming back shows them.
        QTest::keyClick(app.window, Qt::Key_Tab);
        QVERIFY(!inCard(focused()));
        QVERIFY(waitFor([&] { return drawnOpacity(actions) == 0; }));
        // The focus is one stop past Connect: the first step back lands on Connect, the second on
        // Delete.
        QTest::keyClick(app.window, Qt::Key_Backtab);
        QTest::keyClick(app.window, Qt::Key_Backtab);
        QQuickItem *del = focused();
        QCOMPARE(del->objectName(), QStringLiteral("cardDelete"));
        QVERIFY(inCard(del));
        QVERIFY(waitFor([&] { return drawnOpacity(actions) > 0.999; }));

        // Return asks first; the alert has the keyboard, on its Cancel.
        QTest::keyClick(app.window, Qt::Key_Return);
        QVERIFY(waitFor([&] { return app.popupOpen("deleteAlert"); }));
        QVERIFY(waitFor([&] { return focused() && focused()->objectName() == QLatin1String("deleteAlertCancel"); }));
        QVERIFY(ringShown(focused()));
        QTest::keyClick(app.window, Qt::Key_Escape);
        QVERIFY(waitFor([&] { return !app.popupOpen("deleteAlert"); }));
        QCOMPARE(app.model()->cards()->rowCount(), 3);
        // Compared with the item remembered above, not with its name, so another card's delete
        // button would not pass.
        QVERIFY(waitFor([&] { return focused() == del; }));
        QVERIFY(ringShown(del));
        // Tab and Return in the alert: the delete goes through.
        QTest::keyClick(app.window, Qt::Key_Return);
        QVERIFY(waitFor([&] { return app.popupOpen("deleteAlert"); }));
        QVERIFY(waitFor([&] { return focused() && focused()->objectName() == QLatin1String("deleteAlertCancel"); }));
        // One Tab leads from Cancel to the action, so deleting takes a deliberate step and a
        // repeated Return does not do it.
        QTest::keyClick(app.window, Qt::Key_Tab);
        QCOMPARE(focused()->objectName(), QStringLiteral("deleteAlertAction"));
        QTest::keyClick(app.window, Qt::Key_Return);
        QVERIFY(waitFor([&] { return app.model()->cards()->rowCount() == 2; }));
    }

    // An alert over a sheet takes the keyboard; Escape closes the alert
    // alone and gives the keyboard back to the sheet, whose own Escape then
    // closes it. A sheet opened from the keyboard starts in its first field.
    void alertOverSheetTakesTheKeyboard()
    {
        App app;
        app.set("hasSeenWelcomeGuide", true);
        app.seedThree();
        QVERIFY(app.start());
        ServerSelectionModel *vm = app.model();
        QVERIFY(waitFor([&] { return vm->contentState() == "list"; }));
        app.window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(app.window));
        // Gives an empty name while nothing has the focus, so the waits can poll through the
        // moment when it moves from one popup to another.
        auto focusedName = [&] {
            QQuickItem *item = app.window->activeFocusItem();
            return item ? item->objectName() : QString();
        };

        vm->editServer(app.homeId);
        QVERIFY(waitFor([&] { return app.popupOpen("editServerSheet"); }));
        QVERIFY(waitFor([&] { return focusedName() == QLatin1String("editName"); }));
        // Asked through the model while the sheet is still open, which puts the alert on top of
        // it.
        vm->requestDelete(app.homeId);
        QVERIFY(waitFor([&] { return app.popupOpen("deleteAlert"); }));
        QVERIFY(waitFor([&] { return focusedName() == QLatin1String("deleteAlertCancel"); }));
        QTest::keyClick(app.window, Qt::Key_Escape);
        QVERIFY(waitFor([&] { return !app.popupOpen("deleteAlert"); }));
        // Escape must not fall through to the sheet below, and closing the alert must not count as
        // a yes: the sheet stays and so do the three cards.
        QVERIFY(app.popupOpen("editServerSheet"));
        QCOMPARE(app.model()->cards()->rowCount(), 3);
        QVERIFY(waitFor([&] { return focusedName() == QLatin1String("editName"); }));
        QTest::keyClick(app.window, Qt::Key_Escape);
        QVERIFY(waitFor([&] { return !app.popupOpen("editServerSheet"); }));

        vm->setShowingAddServer(true);
        QVERIFY(waitFor([&] { return app.popupOpen("addServerSheet"); }));
        QVERIFY(waitFor([&] { return focusedName() == QLatin1String("nameField"); }));
        // Typed into the window without a click on a field first, so the letters arrive in the
        // name only if the sheet has put the keyboard there.
        for (char c : QByteArrayLiteral("typed"))
            QTest::keyClick(app.window, c);
        auto *model = UiHarness::find<AddServerModel>(app.window, "addServerModel");
        QVERIFY(model);
        QCOMPARE(model->name(), QStringLiteral("typed"));
    }

    // A first start: the guide, two servers added by hand, both cards, connect.
    void firstStartEndToEnd()
    {
        // Starts with empty stores, so nothing is seeded: the guide, both servers and the connect
        // come about through the screen and the sheet's model.
        App app;
        QVERIFY(app.start());
        QVERIFY(waitFor([&] { return app.popupOpen("welcomeGuideSheet"); }, 3000));
        QTest::qWait(300);
        QVERIFY(UiHarness::showsText(app.content(), L("guide.step1.title")));
        UiHarness::save(UiHarness::grab(app.window), "first-start-guide");
        for (int i = 0; i < 3; ++i) {
            QTest::qWait(250);
            click(app.window, app.find("guideForward"));
        }
        QVERIFY(waitFor([&] { return !app.popupOpen("welcomeGuideSheet"); }));

        // An M3U playlist served on loopback.
        click(app.window, app.find("addFirstButton"));
        QVERIFY(waitFor([&] { return UiHarness::find<AddServerModel>(app.window, "addServerModel"); }));
        auto *model = UiHarness::find<AddServerModel>(app.window, "addServerModel");
        model->setServerType("m3u");
        model->setName("Loopback Playlist");
        model->setUrl(app.provider.baseUrl() + "/playlist.m3u");
        QTest::qWait(200);
        click(app.window, app.find("addConfirm"));
        QVERIFY(waitFor([&] { return !app.popupOpen("addServerSheet"); }, 5000));

        // An Xtream server answered by the fixture.
        QTest::qWait(300);
        click(app.window, app.find("addServerButton"));
        QVERIFY(waitFor([&] { return UiHarness::find<AddServerModel>(app.window, "addServerModel"); }));
        // Looked up again for the second sheet, as the model of the first may have gone with it.
        model = UiHarness::find<AddServerModel>(app.window, "addServerModel");
        model->setName("Fixture Xtream");
        model->setUrl(app.provider.baseUrl().mid(7));
        model->setUsername("viewer");
        model->setPassword("secret");
        QTest::qWait(200);
        click(app.window, app.find("addConfirm"));
        QVERIFY(waitFor([&] { return !app.popupOpen("addServerSheet"); }, 5000));

        // Both cards, with their status, in the grid.
        click(app.window, app.find("viewMode_grid"));
        QVERIFY(waitFor([&] { return shown(app.find("serverGridLayout")); }));
        QTest::qWait(300);
        QVERIFY(UiHarness::showsText(app.content(), "Loopback Playlist"));
        QVERIFY(UiHarness::showsText(app.content(), "Fixture Xtream"));
        QCOMPARE(app.model()->cards()->rowCount(), 2);
        // The status comes from testing the servers as they were added; nothing in this test sets
        // it by hand.
        for (int i = 0; i < 2; ++i)
            QCOMPARE(app.model()->cards()->row(i).value("status").toString(), QStringLiteral("available"));
        QVERIFY(UiHarness::showsText(app.content(), L("card.available")));
        UiHarness::save(UiHarness::grab(app.window), "first-start-two-servers");

        // Connect the playlist: the main window replaces the start screen.
        QList<QQuickItem *> cards;
        itemsNamed(app.content(), "serverCardGrid", cards);
        QCOMPARE(cards.size(), 2);
        QQuickItem *playlistCard = nullptr;
        // Chosen by its text, since the order in the tree does not tell which server a card stands
        // for.
        for (QQuickItem *c : cards)
            if (shown(c) && UiHarness::showsText(c, "Loopback Playlist"))
                playlistCard = c;
        QVERIFY(playlistCard);
        click(app.window, playlistCard->findChild<QQuickItem *>("cardConnect"));
        QVERIFY(waitFor([&] { return shown(app.find("cinematicMainView")); }, 8000));
        // The view alone could be shown too early, so the registry has to agree that a server is
        // connected.
        QVERIFY(app.ui.root()->serverManager()->hasConnectedServer());
    }
};

// Unlike the input tests, these need a GUI application, because they open windows and send them
// keys and clicks.
QTEST_MAIN(TestServerScreens)
#include "tst_server_screens.moc"
