// The panel's view in the main view: a double click in the padded video area
// (its margin too) expands, the panel comes back with its controls up after
// a collapse, the
// expanded layer is kept and starts its controls afresh at each expand, the
// slots are there, and the picture-in-picture button waits for an implementation.
#include "app/LanguageManager.h"
#include "playback/PlayerViewModel.h"
#include "support/UiHarness.h"
#include "ui/main/MainWindowModel.h"

#include <QPointer>
#include <QQuickItem>
#include <QtTest>

using namespace kalvane;
using namespace kalvane::test;

class PlayerPanelViewTest : public QObject
{
    Q_OBJECT
    UiHarness m_ui;

private slots:
    void doubleClickExpandsAndPanelComesBack_data()
    {
        QTest::addColumn<QPointF>("at"); // in the padded area's coordinates
        QTest::newRow("in the video") << QPointF(150, 90);
        QTest::newRow("in the top margin") << QPointF(150, 5);
        QTest::newRow("in the left margin") << QPointF(5, 90);
    }
    void doubleClickExpandsAndPanelComesBack()
    {
        QFETCH(QPointF, at);
        QQuickWindow *window = m_ui.show("import QtQuick\nimport Kalvane\nCinematicMainView {}", QSize(1600, 1000));
        QVERIFY(window);
        auto *main = UiHarness::find<QQuickItem>(window, QStringLiteral("cinematicMainView"))
                         ->property("mainModel")
                         .value<MainWindowModel *>();
        QVERIFY(main);
        main->setExpandDelayMs(1);
        auto *area = UiHarness::find<QQuickItem>(window, QStringLiteral("panelVideoArea"));
        QVERIFY(area);
        QCOMPARE(area->width(), 340.0);
        QVERIFY(UiHarness::find<QQuickItem>(window, QStringLiteral("castSlot")));
        QVERIFY(UiHarness::find<QQuickItem>(window, QStringLiteral("contextSlot")));
        QVERIFY(UiHarness::find<QQuickItem>(window, QStringLiteral("continueWatchingSlot")));
        auto *pip = UiHarness::find<QQuickItem>(window, QStringLiteral("pipButton"));
        QVERIFY(pip);
        QVERIFY(!pip->isEnabled());

        auto *panel = UiHarness::find<QQuickItem>(window, QStringLiteral("CinematicPlayerPanel"));
        QPointer<QObject> firstModel = panel->property("panelModel").value<QObject *>();
        QVERIFY(firstModel);
        QMetaObject::invokeMethod(firstModel, "pointerExited");
        QVERIFY(firstModel->property("hideTimerActive").toBool());

        QTest::mouseDClick(window, Qt::LeftButton, {}, area->mapToScene(at).toPoint());
        QVERIFY(main->isExpandedTransitioning());
        QTRY_VERIFY(main->isExpanded());
        // The regular layout is kept, hidden, for the return.
        QTRY_VERIFY(!panel->isVisible());
        const QPointer<QQuickItem> layer = UiHarness::find<QQuickItem>(window, QStringLiteral("ExpandedPlayerOverlay"));
        QVERIFY(layer);
        QVERIFY(layer->isVisible());
        // Leave its controls hidden and a sheet open: the next expand must
        // not find them so.
        QObject *controls = UiHarness::findItem(layer, QStringLiteral("PlayerControlsOverlay"));
        QVERIFY(controls);
        QVERIFY(controls->property("showControls").toBool());
        QMetaObject::invokeMethod(controls->property("visibility").value<QObject *>(), "clicked");
        QVERIFY(!controls->property("showControls").toBool());
        controls->setProperty("showSubtitleSettings", true);

        main->collapsePlayer();
        QTRY_VERIFY(panel->isVisible());
        QCOMPARE(UiHarness::find<QQuickItem>(window, QStringLiteral("CinematicPlayerPanel")), panel);
        QObject *model = panel->property("panelModel").value<QObject *>();
        QCOMPARE(model, firstModel.data()); // the same panel, its controls up again
        QVERIFY(model->property("showControls").toBool());
        QVERIFY(model->property("hideTimerActive").toBool());
        QVERIFY(model->property("videoIsHere").toBool());
        // The layer is kept for the next expand, hidden once it has faded.
        QTRY_VERIFY(!layer->isVisible());
        QCOMPARE(UiHarness::find<QQuickItem>(window, QStringLiteral("ExpandedPlayerOverlay")), layer.data());

        // Expanded again: the same layer, its controls as a new one's.
        main->expandPlayer();
        QTRY_VERIFY(main->isExpanded());
        QVERIFY(layer);
        QVERIFY(layer->isVisible());
        QVERIFY(controls->property("showControls").toBool());
        QVERIFY(!controls->property("showSubtitleSettings").toBool());
        main->collapsePlayer();
        QTRY_VERIFY(!layer->isVisible());
        delete window;
    }

    // The next episode's offer shows wherever the video is: in the panel,
    // and over the expanded player once it is expanded, in the language's
    // own words.
    void upNextShowsWhereTheVideoIs()
    {
        QQuickWindow *window = m_ui.show("import QtQuick\nimport Kalvane\nCinematicMainView {}", QSize(1600, 1000));
        QVERIFY(window);
        auto *main = UiHarness::find<QQuickItem>(window, QStringLiteral("cinematicMainView"))
                         ->property("mainModel")
                         .value<MainWindowModel *>();
        QVERIFY(main);
        main->setExpandDelayMs(1);
        PlayerViewModel *player = m_ui.root()->playerViewModel();
        QVERIFY(player);
        Episode first;
        first.id = QUuid::createUuid();
        first.number = 1;
        first.title = QStringLiteral("First");
        first.videoURL = QUrl(QStringLiteral("http://127.0.0.1:9/series/u/p/1.mp4"));
        Episode second = first;
        second.id = QUuid::createUuid();
        second.number = 2;
        second.title = QStringLiteral("Second");
        Series series;
        series.id = QUuid::createUuid();
        series.title = QStringLiteral("Show");
        player->playEpisode(first, series, {first, second});
        QTRY_VERIFY(player->currentEpisodeIndex().has_value());
        player->startAutoplayCountdown();
        QVERIFY(player->showAutoplayBanner());

        auto shownBanner = [&](const QString &name) -> QQuickItem * {
            QQuickItem *b = UiHarness::visibleItem(window, name);
            return b && b->opacity() > 0.9 ? b : nullptr;
        };
        QQuickItem *banner = nullptr;
        QTRY_VERIFY((banner = shownBanner(QStringLiteral("upNextBanner"))) != nullptr);
        QVERIFY(UiHarness::showsText(banner, QStringLiteral("Ep. 2: Second")));
        QVERIFY(UiHarness::showsText(banner, LanguageManager::shared()->localized("series.next_episode_label")));
        QVERIFY(!shownBanner(QStringLiteral("expandedUpNext")));

        main->expandPlayer();
        QTRY_VERIFY(main->isExpanded());
        QTRY_VERIFY((banner = shownBanner(QStringLiteral("expandedUpNext"))) != nullptr);
        QVERIFY(UiHarness::showsText(banner, QStringLiteral("Ep. 2: Second")));
        QVERIFY(UiHarness::showsText(banner, LanguageManager::shared()->localized("series.play_now")));
        main->collapsePlayer();
        player->cancelAutoplay();
        QTRY_VERIFY(!shownBanner(QStringLiteral("upNextBanner")));
        delete window;
    }
};

QTEST_MAIN(PlayerPanelViewTest)
#include "tst_player_panel_view.moc"
