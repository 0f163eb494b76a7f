#pragma once

#include "model/Channel.h"
#include "model/Movie.h"
#include "ui/main/ContentAreaModel.h"
#include "ui/main/ContentTab.h"
#include "ui/main/MainDependencies.h"

#include <QColor>
#include <QObject>
#include <QTimer>
#include <QUuid>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace kalvane {

class EscapeKeyFilter;
class NavigationState;

// State of the main window shared by its pieces: the focused channel, movie
// and series, the open sheets, the guide flag and the live search text.
// One is made with each main view, so nothing survives a return to the
// start screen.
class MainWindowModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kalvane::ContentAreaModel *contentArea READ contentArea CONSTANT)
    Q_PROPERTY(kalvane::ContentTabs::Tab selectedTab READ selectedTab NOTIFY selectedTabChanged)
    Q_PROPERTY(QColor accentColor READ accentColor NOTIFY selectedTabChanged)
    Q_PROPERTY(bool showSettings READ showSettings WRITE setShowSettings NOTIFY showSettingsChanged)
    Q_PROPERTY(bool showEPG READ showEPG WRITE setShowEPG NOTIFY showEPGChanged)
    Q_PROPERTY(QString channelSearch READ channelSearch WRITE setChannelSearch NOTIFY channelSearchChanged)
    Q_PROPERTY(bool hasFocusedItem READ hasFocusedItem NOTIFY focusChanged)
    Q_PROPERTY(QString focusedChannelId READ focusedChannelId NOTIFY focusChanged)
    Q_PROPERTY(QString focusedChannelName READ focusedChannelName NOTIFY focusChanged)
    Q_PROPERTY(QString focusedMovieTitle READ focusedMovieTitle NOTIFY focusChanged)
    Q_PROPERTY(QString focusedSeriesTitle READ focusedSeriesTitle NOTIFY focusChanged)
    // What the information panel shows (empty map: nothing).
    Q_PROPERTY(QVariantMap infoPanel READ infoPanel NOTIFY infoPanelChanged)
    Q_PROPERTY(bool showEpisodePicker READ isEpisodePickerOpen NOTIFY sheetsChanged)
    Q_PROPERTY(QString episodePickerTitle READ episodePickerTitle NOTIFY sheetsChanged)
    Q_PROPERTY(bool showCatchupDetail READ isCatchupDetailOpen NOTIFY sheetsChanged)
    Q_PROPERTY(QString catchupChannelName READ catchupChannelName NOTIFY sheetsChanged)
    Q_PROPERTY(QString catchupChannelId READ catchupChannelId NOTIFY sheetsChanged)
    Q_PROPERTY(QString episodePickerSeriesId READ episodePickerSeriesId NOTIFY sheetsChanged)
    // The expanded player: `isExpandedTransitioning` (its host holds the
    // video) rises at once on expand, `isExpanded` (it replaces the layout)
    // a moment later.
    Q_PROPERTY(bool isExpanded READ isExpanded NOTIFY expandedChanged)
    Q_PROPERTY(bool isExpandedTransitioning READ isExpandedTransitioning NOTIFY expandedChanged)
    // The OK button's text key for the selected tab.
    Q_PROPERTY(QString okTextKey READ okTextKey NOTIFY selectedTabChanged)
public:
    // Takes the app's shared instances.
    explicit MainWindowModel(QObject *parent = nullptr);
    MainWindowModel(const MainDependencies &deps, QObject *parent = nullptr);
    ~MainWindowModel() override;

    ContentAreaModel *contentArea() const { return m_content; }
    const MainDependencies &dependencies() const { return m_deps; }
    ContentTab selectedTab() const;
    QColor accentColor() const { return kalvane::accentColor(selectedTab()); }
    QString okTextKey() const;

    bool showSettings() const { return m_showSettings; }
    void setShowSettings(bool on);
    bool showEPG() const { return m_showEPG; }
    void setShowEPG(bool on);
    QString channelSearch() const { return m_channelSearch; }
    void setChannelSearch(const QString &text);

    const std::optional<Channel> &focusedChannel() const { return m_focusedChannel; }
    const std::optional<Movie> &focusedMovie() const { return m_focusedMovie; }
    const std::optional<Series> &focusedSeries() const { return m_focusedSeries; }
    void setFocusedChannel(const std::optional<Channel> &channel);
    void setFocusedMovie(const std::optional<Movie> &movie);
    void setFocusedSeries(const std::optional<Series> &series);
    bool hasFocusedItem() const;
    QString focusedChannelId() const;
    QString focusedChannelName() const { return m_focusedChannel ? m_focusedChannel->name : QString(); }
    QString focusedMovieTitle() const { return m_focusedMovie ? m_focusedMovie->title : QString(); }
    QString focusedSeriesTitle() const { return m_focusedSeries ? m_focusedSeries->title : QString(); }
    QVariantMap infoPanel() const;

    const std::optional<Series> &showEpisodePickerFor() const { return m_episodePicker; }
    const std::optional<Channel> &showCatchupDetailFor() const { return m_catchupDetail; }
    void setShowEpisodePicker(const std::optional<Series> &series);
    void setShowCatchupDetail(const std::optional<Channel> &channel);
    bool isEpisodePickerOpen() const { return m_episodePicker.has_value(); }
    bool isCatchupDetailOpen() const { return m_catchupDetail.has_value(); }
    QString episodePickerTitle() const { return m_episodePicker ? m_episodePicker->title : QString(); }
    QString catchupChannelName() const { return m_catchupDetail ? m_catchupDetail->name : QString(); }
    QString catchupChannelId() const
    {
        return m_catchupDetail ? m_catchupDetail->id.toString(QUuid::WithoutBraces) : QString();
    }
    QString episodePickerSeriesId() const
    {
        return m_episodePicker ? m_episodePicker->id.toString(QUuid::WithoutBraces) : QString();
    }

    bool isExpanded() const { return m_isExpanded; }
    bool isExpandedTransitioning() const { return m_isExpandedTransitioning; }
    // Expand: arming at once, expanded after the delay (one restartable
    // step that acts only while still arming).
    Q_INVOKABLE void expandPlayer();
    // Collapse: both flags down at once; a pending expand step is dropped.
    Q_INVOKABLE void collapsePlayer();
    // Escape while expanded: leaves full screen when the focused window is in
    // it, else collapses.
    Q_INVOKABLE void handleEscapeKey();
    void setExpandDelayMs(int ms) { m_expandTimer.setInterval(ms); }
    int expandDelayMs() const { return m_expandTimer.interval(); }
    bool isEscapeMonitorInstalled() const;

    // OK and play: plays the focused channel or movie, or opens the catch-up
    // or series sheet, by tab; nothing when nothing is focused.
    Q_INVOKABLE void activateFocusedItem();
    // Previous and next: "towerNavigateUp" and "towerNavigateDown".
    Q_INVOKABLE void navigatePrevious();
    Q_INVOKABLE void navigateNext();
    Q_INVOKABLE void closeEpisodePicker() { setShowEpisodePicker(std::nullopt); }
    Q_INVOKABLE void closeCatchupDetail() { setShowCatchupDetail(std::nullopt); }
    // Clears the focus and the live search (guide, sheets and expansion stay).
    Q_INVOKABLE void resetFocus();
    // The guide asks to watch a channel's archive: catch-up tab and its sheet.
    void requestCatchup(const Channel &channel);
    // The same by channel id (as the channel lists give it); an unknown id does nothing.
    Q_INVOKABLE void requestCatchupById(const QString &channelId);

signals:
    void selectedTabChanged();
    void showSettingsChanged();
    void showEPGChanged();
    void channelSearchChanged();
    void focusChanged();
    void infoPanelChanged();
    void sheetsChanged();
    void expandedChanged();

protected:
    // For the expanded player's actions.
    void setExpanded(bool expanded);
    void setExpandedTransitioning(bool on);

private:
    void onNavigation();
    void onSourceChanged();

    MainDependencies m_deps;
    ContentAreaModel *m_content = nullptr;
    bool m_showSettings = false;
    bool m_showEPG = false;
    QString m_channelSearch;
    std::optional<Channel> m_focusedChannel;
    std::optional<Movie> m_focusedMovie;
    std::optional<Series> m_focusedSeries;
    std::optional<Series> m_episodePicker;
    std::optional<Channel> m_catchupDetail;
    bool m_isExpanded = false;
    bool m_isExpandedTransitioning = false;
    QTimer m_expandTimer;
    // Installed while the expanded layer is on screen.
    EscapeKeyFilter *m_escapeFilter = nullptr;
    // The id of the last source seen; an empty optional inside means none.
    std::optional<std::optional<QUuid>> m_lastSourceId;
};

} // namespace kalvane
