/*
 * Holds the main window's state: focused item, channel search, open sheets, guide and settings
 * flags, and the expanded player. A tab or category change from the navigation state clears focus
 * and search, stops the running metadata batch and then tells the content area. Source changes
 * switch the metadata store to another key. Activating the focused item plays it or opens a sheet,
 * depending on the tab. Setters signal on change, and the content area is told of guide and search
 * changes before outside listeners are.
 */
#include "ui/main/MainWindowModel.h"

#include "app/LanguageManager.h"
#include "app/NotificationCenter.h"
#include "model/UserSource.h"
#include "playback/PlayerViewModel.h"
#include "sources/SourceManager.h"
#include "sources/VodEnrichmentStore.h"
#include "ui/main/ContentAreaModel.h"
#include "ui/main/InfoPanelFacts.h"
#include "ui/main/NavigationState.h"
#include "ui/player/EscapeKeyFilter.h"

#include <QGuiApplication>
#include <QWindow>

namespace kalvane {

namespace {

// Under which a source's movie metadata is kept: the Xtream server's address
// (its movie ids are the server's), else the source's id.
QString enrichmentKey(const std::optional<UserSource> &source)
{
    if (!source)
        return {};
    // Movie ids belong to the server, whichever account or connection asks.
    if (const auto *x = source->type.asXtream()) {
        // Spaces, letter case and trailing slashes are dropped so that spellings of one server
        // share a key: "Host//" and "host" both give "xtream|host".
        QString server = x->serverURL.trimmed().toLower();
        while (server.endsWith(QLatin1Char('/')))
            server.chop(1);
        return QStringLiteral("xtream|") + server;
    }
    return uuidText(source->id);
}

} // namespace

MainWindowModel::MainWindowModel(QObject *parent) : MainWindowModel(MainDependencies::fromApp(), parent) {}

MainWindowModel::MainWindowModel(const MainDependencies &deps, QObject *parent) : QObject(parent), m_deps(deps)
{
    m_content = new ContentAreaModel(this, deps, this);
    if (deps.navigation) {
        // The new tab is announced first and the clean-up follows in onNavigation. The info panel
        // depends on the tab, so it is announced as well.
        connect(deps.navigation, &NavigationState::selectedTabChanged, this, [this] {
            emit selectedTabChanged();
            emit infoPanelChanged();
            onNavigation();
        });
        connect(deps.navigation, &NavigationState::selectedCategoryChanged, this, &MainWindowModel::onNavigation);
    }
    if (deps.sources) {
        // The starting source is remembered and its metadata selected below, so a later signal for
        // the same id does not switch again.
        m_lastSourceId = deps.sources->currentSource() ? std::optional<QUuid>(deps.sources->currentSource()->id)
                                                       : std::nullopt;
        connect(deps.sources, &SourceManager::currentSourceChanged, this, &MainWindowModel::onSourceChanged);
        if (deps.enrichment)
            deps.enrichment->switchSource(enrichmentKey(deps.sources->currentSource()));
    }
    if (deps.language)
        connect(deps.language, &LanguageManager::revisionChanged, this, &MainWindowModel::infoPanelChanged);
    m_expandTimer.setSingleShot(true);
    m_expandTimer.setInterval(50);
    // The flag is checked again when the timer fires, so the player expands only if the transition
    // is still wanted.
    connect(&m_expandTimer, &QTimer::timeout, this, [this] {
        if (m_isExpandedTransitioning)
            setExpanded(true);
    });
    // The filter is only created here; setExpanded installs and removes it.
    m_escapeFilter = new EscapeKeyFilter([this] { handleEscapeKey(); }, this);
}

MainWindowModel::~MainWindowModel()
{
    // The movie screen goes with the main view.
    if (m_deps.enrichment)
        m_deps.enrichment->stopBatch();
}

// Without a navigation state the window behaves as if on the Live tab.
ContentTab MainWindowModel::selectedTab() const
{
    return m_deps.navigation ? m_deps.navigation->selectedTab() : ContentTab::Live;
}

QString MainWindowModel::okTextKey() const
{
    const ContentTab tab = selectedTab();
    return tab == ContentTab::Live || tab == ContentTab::Catchup ? QStringLiteral("bottombar.ok_live")
                                                                 : QStringLiteral("bottombar.ok_watch");
}

// resetFocus also empties the channel search, so the content area hears of the cleared search
// before it hears of the navigation change.
void MainWindowModel::onNavigation()
{
    // Synchronous with the change, so the focus is gone before the rebuilt
    // layout reports its first one.
    resetFocus();
    // The genre list's batch was for the list left behind.
    if (m_deps.enrichment)
        m_deps.enrichment->stopBatch();
    m_content->onNavigationChanged();
}


// Connected only when a source manager exists, so m_deps.sources is not checked. Another signal
// for the same id changes nothing.
void MainWindowModel::onSourceChanged()
{
    const auto &src = m_deps.sources->currentSource();
    const std::optional<QUuid> id = src ? std::optional<QUuid>(src->id) : std::nullopt;
    if (m_lastSourceId && *m_lastSourceId == id)
        return;
    m_lastSourceId = id;
    if (m_deps.enrichment)
        m_deps.enrichment->switchSource(enrichmentKey(src));
}

void MainWindowModel::setShowSettings(bool on)
{
    if (on == m_showSettings)
        return;
    m_showSettings = on;
    emit showSettingsChanged();
}

// The content area is updated before the signal, so whoever reacts to showEPGChanged finds it
// already told.
void MainWindowModel::setShowEPG(bool on)
{
    if (on == m_showEPG)
        return;
    m_showEPG = on;
    m_content->onGuideChanged();
    emit showEPGChanged();
}

void MainWindowModel::setChannelSearch(const QString &text)
{
    if (text == m_channelSearch)
        return;
    m_channelSearch = text;
    m_content->onChannelSearchChanged();
    emit channelSearchChanged();
}

// Compares by id only: the same channel with newer details is stored without a signal, so
// activation uses the latest copy.
void MainWindowModel::setFocusedChannel(const std::optional<Channel> &channel)
{
    const bool same = m_focusedChannel.has_value() == channel.has_value()
        && (!channel || m_focusedChannel->id == channel->id);
    m_focusedChannel = channel;
    if (!same)
        emit focusChanged();
}

void MainWindowModel::setFocusedMovie(const std::optional<Movie> &movie)
{
    const bool same = m_focusedMovie.has_value() == movie.has_value() && (!movie || m_focusedMovie->id == movie->id);
    m_focusedMovie = movie;
    if (!same)
        emit focusChanged();
}

// The info panel is built from the focused series, so unlike the channel and movie setters this
// one announces it too.
void MainWindowModel::setFocusedSeries(const std::optional<Series> &series)
{
    const bool same = m_focusedSeries.has_value() == series.has_value()
        && (!series || m_focusedSeries->id == series->id);
    m_focusedSeries = series;
    if (!same) {
        emit focusChanged();
        emit infoPanelChanged();
    }
}

// Only the focus belonging to the current tab counts; a focused movie does not count on the Series
// tab.
bool MainWindowModel::hasFocusedItem() const
{
    switch (selectedTab()) {
    case ContentTab::Live:
    case ContentTab::Catchup: return m_focusedChannel.has_value();
    case ContentTab::Movies: return m_focusedMovie.has_value();
    case ContentTab::Series: return m_focusedSeries.has_value();
    }
    return false;
}

QString MainWindowModel::focusedChannelId() const
{
    return m_focusedChannel ? uuidText(m_focusedChannel->id) : QString();
}

QVariantMap MainWindowModel::infoPanel() const
{
    return infopanel::facts(selectedTab(), m_focusedSeries, m_deps.language);
}

// Closing a closed sheet is silent, but a given series is always stored and signalled, even if it
// is the one already set.
void MainWindowModel::setShowEpisodePicker(const std::optional<Series> &series)
{
    if (!series && !m_episodePicker)
        return;
    m_episodePicker = series;
    emit sheetsChanged();
}

void MainWindowModel::setShowCatchupDetail(const std::optional<Channel> &channel)
{
    if (!channel && !m_catchupDetail)
        return;
    m_catchupDetail = channel;
    emit sheetsChanged();
}

void MainWindowModel::activateFocusedItem()
{
    switch (selectedTab()) {
    case ContentTab::Live:
        if (m_focusedChannel && m_deps.player) {
            // Copied so that the channel to play does not depend on m_focusedChannel during the
            // next two calls. The zap lists are flushed before playback starts.
            const Channel channel = *m_focusedChannel;
            m_content->flushZapLists();
            m_deps.player->playChannel(channel);
        }
        break;
    case ContentTab::Catchup:
        if (m_focusedChannel)
            setShowCatchupDetail(m_focusedChannel);
        break;
    case ContentTab::Movies:
        if (m_focusedMovie && m_deps.player) {
            const Movie movie = *m_focusedMovie;
            m_deps.player->playMovie(movie);
        }
        break;
    case ContentTab::Series:
        if (m_focusedSeries)
            setShowEpisodePicker(m_focusedSeries);
        break;
    }
}

void MainWindowModel::navigatePrevious()
{
    NotificationCenter::instance()->post(QStringLiteral("towerNavigateUp"));
}

void MainWindowModel::navigateNext()
{
    NotificationCenter::instance()->post(QStringLiteral("towerNavigateDown"));
}

void MainWindowModel::resetFocus()
{
    // Noted before the resets, so the focus signals go out only if something was focused. The
    // search is cleared either way.
    const bool had = m_focusedChannel || m_focusedMovie || m_focusedSeries;
    m_focusedChannel.reset();
    m_focusedMovie.reset();
    m_focusedSeries.reset();
    if (had) {
        emit focusChanged();
        emit infoPanelChanged();
    }
    setChannelSearch(QString());
}

// The tab changes first, because that runs onNavigation and its clean-up; the sheet is opened on
// the settled tab.
void MainWindowModel::requestCatchup(const Channel &channel)
{
    if (m_deps.navigation)
        m_deps.navigation->setSelectedTab(ContentTab::Catchup);
    setShowCatchupDetail(channel);
}

// Searches the channels one by one and stops at the first match; an unknown id does nothing.
void MainWindowModel::requestCatchupById(const QString &channelId)
{
    if (!m_deps.sources)
        return;
    for (const Channel &c : m_deps.sources->channels()) {
        if (uuidText(c.id) == channelId) {
            // The copy keeps the channel valid even if the tab change alters the list being
            // walked.
            const Channel channel = c;
            requestCatchup(channel);
            return;
        }
    }
}

// Works in two stages: the transition flag is set at once and the expanded flag 50 ms later by the
// timer. A second call within that time restarts the wait.
void MainWindowModel::expandPlayer()
{
    setExpandedTransitioning(true);
    m_expandTimer.start();
}

// Stopping the timer keeps a pending expansion from firing after the collapse. The two setters may
// each send expandedChanged, and neither does if its flag was already false.
void MainWindowModel::collapsePlayer()
{
    m_expandTimer.stop();
    setExpandedTransitioning(false);
    setExpanded(false);
}

void MainWindowModel::handleEscapeKey()
{
    // One key press does one thing: if it ended full screen the player stays expanded, and the
    // next press collapses it.
    if (EscapeKeyFilter::leaveFullScreen(QGuiApplication::focusWindow()))
        return;
    collapsePlayer();
}

bool MainWindowModel::isEscapeMonitorInstalled() const
{
    return m_escapeFilter && m_escapeFilter->isInstalled();
}

// The early return keeps install and remove paired, one of each per real change. The transition
// flag is not touched here.
void MainWindowModel::setExpanded(bool expanded)
{
    if (expanded == m_isExpanded)
        return;
    m_isExpanded = expanded;
    // Escape belongs to the expanded layer only while it is on screen.
    if (m_isExpanded)
        m_escapeFilter->install();
    else
        m_escapeFilter->remove();
    emit expandedChanged();
}

void MainWindowModel::setExpandedTransitioning(bool on)
{
    if (on == m_isExpandedTransitioning)
        return;
    m_isExpandedTransitioning = on;
    emit expandedChanged();
}

} // namespace kalvane
