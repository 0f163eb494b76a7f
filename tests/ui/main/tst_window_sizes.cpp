// The main window from the smallest size it allows to full screen: on each
// tab the bars' controls stay inside the window and clear of one another,
// and the series caption and step arrow stay clear of the carousel's
// focused card.
#include "MainFixtures.h"
#include "app/LanguageManager.h"
#include "sources/Server.h"
#include "sources/ServerManager.h"
#include "support/UiHarness.h"
#include "ui/main/NavigationState.h"

#include <QQuickItem>
#include <QtTest>

using namespace kalvane;
using namespace kalvane::test;

namespace {

// Visibility in Qt Quick already takes in the parents, but opacity() is the item's own value, so
// the walk to the top catches a faded ancestor. A null item skips the loop and gives false, so a
// failed lookup can be passed straight in.
bool shown(QQuickItem *item)
{
    for (QQuickItem *p = item; p; p = p->parentItem())
        if (!p->isVisible() || p->opacity() <= 0)
            return false;
    return item != nullptr;
}

// With a scaled or rotated item this is the upright box around it, so two tilted items can meet
// here without touching on screen.
QRectF sceneRect(QQuickItem *item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

// Builds a readable name for a fault: the object name, or the class name when that is empty, with
// up to two named ancestors in front, as in "outer/inner/QQuickText". Unnamed ancestors are passed
// over.
QString nameOf(QQuickItem *item)
{
    QString n = item->objectName();
    if (n.isEmpty())
        n = QString::fromLatin1(item->metaObject()->className());
    for (QQuickItem *p = item->parentItem(); p && n.count(QLatin1Char('/')) < 2; p = p->parentItem())
        if (!p->objectName().isEmpty())
            n = p->objectName() + QLatin1Char('/') + n;
    return n;
}

// The shown controls of every row below `item` must lie inside the window
// and inside their row, and not over one another.
void rowFaults(QQuickItem *item, const QRectF &window, QStringList &faults)
{
    // A hidden item ends the descent, as nothing below it can be seen. The item is read at once,
    // so it must not be null.
    if (!item->isVisible() || item->opacity() <= 0)
        return;
    // The class name is searched, not compared, because QML may add a suffix to the C++ class name
    // of an item it extends.
    if (QByteArray(item->metaObject()->className()).contains("RowLayout")) {
        QList<QQuickItem *> laid;
        // Children thinner than half a pixel, such as collapsed ones, cannot collide with anything
        // and are left out.
        for (QQuickItem *child : item->childItems())
            if (child->isVisible() && child->opacity() > 0 && child->width() > 0.5 && child->height() > 0.5)
                laid << child;
        for (int i = 0; i < laid.size(); ++i) {
            const QRectF r = sceneRect(laid[i]);
            // Half a pixel of slack on each side forgives fractional layout positions.
            if (!window.adjusted(-0.5, -0.5, 0.5, 0.5).contains(r))
                faults << QStringLiteral("%1 leaves the window").arg(nameOf(laid[i]));
            // Checked in the row's own coordinates and across only, so a control taller than its
            // row is no fault here.
            if (laid[i]->x() < -0.5 || laid[i]->x() + laid[i]->width() > item->width() + 0.5)
                faults << QStringLiteral("%1 leaves its row").arg(nameOf(laid[i]));
            // Starting at i + 1 meets each pair once. Separate rectangles intersect in an empty
            // one of width 0, and neighbours may share up to half a pixel.
            for (int j = i + 1; j < laid.size(); ++j)
                if (r.intersected(sceneRect(laid[j])).width() > 0.5)
                    faults << QStringLiteral("%1 over %2").arg(nameOf(laid[i]), nameOf(laid[j]));
        }
    }
    // The descent goes through rows as well, so a row nested in another is held to its own width.
    for (QQuickItem *child : item->childItems())
        rowFaults(child, window, faults);
}

} // namespace

// One window serves the whole run, so size, tab and view mode carry over from one data row to the
// next and each row has to set all of them.
class TestWindowSizes : public QObject
{
    Q_OBJECT
    UiHarness m_ui;
    XtreamFixture m_xtream;
    QQuickWindow *m_window = nullptr;

    QQuickItem *find(const QString &name) const { return UiHarness::find<QQuickItem>(m_window, name); }

private slots:
    // The settings are stored before createRoot() and the server manager's two delays are zeroed
    // before startApp(). A failed check here makes Qt Test skip the other tests.
    void initTestCase()
    {
        MainCatalogue::serve(m_xtream);
        auto *store = m_ui.stores().settings.get();
        store->setValue("hasSeenWelcomeGuide", true);
        store->setValue("autoTestServers", false);
        seedLoopbackXtream(store, m_xtream.baseUrl());
        m_ui.createRoot();
        m_ui.root()->serverManager()->setTestPauseMs(0);
        m_ui.root()->serverManager()->setLoadDelayMs(0);
        m_window = m_ui.startApp();
        QVERIFY(m_window);
        QTRY_VERIFY_WITH_TIMEOUT(shown(find("cinematicMainView")), 10000);
    }

    // Small enough for a small laptop screen, large enough for the sidebar,
    // the browser and the player panel side by side.
    void hasAMinimumSize()
    {
        const QSize least = m_window->minimumSize();
        // Together with the next check this allows 960 to 1024 wide and 600 to 640 high; the
        // message prints the size found.
        QVERIFY2(least.width() >= 960 && least.height() >= 600, qPrintable(QStringLiteral("%1 x %2")
                                                                              .arg(least.width()).arg(least.height())));
        QVERIFY(least.width() <= 1024 && least.height() <= 640);
    }

    // Makes 18 rows: six pairs of tab and layout, each at the smallest size in English and
    // Croatian and once at full size in English.
    void screensHold_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("layout");
        QTest::addColumn<bool>("smallest");
        QTest::addColumn<QString>("language");
        const QList<QPair<ContentTab, QString>> tabs = {{ContentTabs::Live, "live"},
                                                        {ContentTabs::Catchup, "catch-up"},
                                                        {ContentTabs::Movies, "movies"},
                                                        {ContentTabs::Series, "series"}};
        for (const bool smallest : {true, false})
            for (const auto &[tab, name] : tabs)
                for (const QString layout : {"carousel", "grid"}) {
                    // The layout is written only to the movie and series settings, so a grid row
                    // for another tab would repeat its carousel row.
                    if (layout == "grid" && tab != ContentTabs::Movies && tab != ContentTabs::Series)
                        continue;
                    const QString row = name + "-" + layout + (smallest ? "-smallest" : "-full");
                    QTest::newRow(qPrintable(row)) << int(tab) << layout << smallest << "en";
                    // Croatian labels run longer.
                    if (smallest)
                        QTest::newRow(qPrintable(row + "-hr")) << int(tab) << layout << smallest << "hr";
                }
    }
    void screensHold()
    {
        QFETCH(int, tab);
        QFETCH(QString, layout);
        QFETCH(bool, smallest);
        QFETCH(QString, language);
        LanguageManager::shared()->setLanguage(language);
        // A failing QVERIFY returns from the function early; the guard still puts English back for
        // the next row.
        auto restore = qScopeGuard([] { LanguageManager::shared()->setLanguage("en"); });
        const QSize size = smallest ? m_window->minimumSize().expandedTo(QSize(1, 1)) : QSize(1920, 1080);
        // A window without a minimum width would be shrunk to almost nothing, so 1024 x 640, the
        // upper limit from hasAMinimumSize(), takes its place.
        m_window->resize(smallest && m_window->minimumWidth() == 0 ? QSize(1024, 640) : size);
        auto *store = m_ui.stores().settings.get();
        store->setValue("movieViewMode", layout);
        store->setValue("seriesViewMode", layout);
        NavigationState::shared()->setSelectedTab(ContentTab(tab));
        // The geometry below is read once and not polled, so whatever still moves after 600 ms is
        // measured on its way.
        QTest::qWait(600);
        const QString shot = QStringLiteral("sizes-%1").arg(QString::fromLatin1(QTest::currentDataTag()));
        // Saved before the checks, so a failing row leaves its picture too.
        UiHarness::save(UiHarness::grab(m_window), shot);

        QStringList faults;
        // Faults are gathered instead of stopping at the first, so one run lists them for the
        // three areas. The window's actual size is used, which may differ from the one asked for.
        rowFaults(find("contentArea"), QRectF(0, 0, m_window->width(), m_window->height()), faults);
        rowFaults(find("sidebarSlot"), QRectF(0, 0, m_window->width(), m_window->height()), faults);
        rowFaults(find("playerPanelSlot"), QRectF(0, 0, m_window->width(), m_window->height()), faults);

        // The series caption beside the carousel, not over its focused card.
        auto *info = find("infoTitle");
        auto *fan = visibleItem(m_window, "carouselFan");
        if (tab == int(ContentTabs::Series) && layout == "carousel" && shown(info) && fan) {
            // The title's parent stands for the caption as a whole, so the lines beside the title
            // count too.
            const QRectF caption = sceneRect(info->parentItem());
            QQuickItem *focused = nullptr;
            qreal best = -1e9;
            // The focused card is the one stacked highest; on equal z the first child found wins.
            for (QQuickItem *card : fan->childItems())
                if (card->isVisible() && card->z() > best) {
                    best = card->z();
                    focused = card;
                }
            QVERIFY(focused);
            if (caption.intersects(sceneRect(focused)))
                faults << QStringLiteral("series caption over the focused card");
            QQuickItem *pill = UiHarness::findItem(focused, QStringLiteral("episodesLabel"));
            if (shown(pill) && caption.intersects(sceneRect(pill)))
                faults << QStringLiteral("series caption over the Episodes label");
            // The step arrow on the right, where it stands while shown (it
            // fades after a while), clear of the focused card.
            QQuickItem *arrow = UiHarness::findItem(find("seriesBrowserSlot"), QStringLiteral("rightArrow"));
            QVERIFY(arrow);
            if (sceneRect(arrow).intersects(sceneRect(focused)))
                faults << QStringLiteral("right arrow over the focused card");
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }
};

// The class with Q_OBJECT lives in a .cpp file, so its generated .moc has to be included after it.
QTEST_MAIN(TestWindowSizes)
#include "tst_window_sizes.moc"
