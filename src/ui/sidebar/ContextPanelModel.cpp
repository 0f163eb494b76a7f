/*
 * Turns the player's and the engine's signals into the card's kind, its visibility and the data of
 * its three child models. A media change picks the kind and hands out titles, then ends in the
 * visibility check, which depends on that kind. Position changes feed the movie and series models,
 * while time ticks go straight to the live model.
 */
#include "ui/sidebar/ContextPanelModel.h"

#include "playback/PlayerViewModel.h"
#include "playback/SharedVLCPlayer.h"

namespace kalvane {

ContextPanelModel::ContextPanelModel(QObject *parent) : ContextPanelModel(SidebarDependencies::fromApp(), parent) {}

ContextPanelModel::ContextPanelModel(const SidebarDependencies &deps, QObject *parent)
    : QObject(parent),
      m_deps(deps),
      m_live(new LiveContextModel(deps.sources, deps.epg, deps.clock, this)),
      m_movie(new MovieContextModel(deps.sources, deps.enrichment, this)),
      m_series(new SeriesContextModel(this))
{
    if (m_deps.player) {
        connect(m_deps.player, &PlayerViewModel::mediaChanged, this, &ContextPanelModel::onMediaChanged);
        // The controller publishes its state at short intervals while playing:
        // the programme on air follows the clock.
        connect(m_deps.player, &PlayerViewModel::playbackStateChanged, m_live, &LiveContextModel::refreshTime);
    }
    if (SharedVLCPlayer *vlc = m_deps.vlc) {
        connect(vlc, &SharedVLCPlayer::isPlayingChanged, this, &ContextPanelModel::onEngineState);
        connect(vlc, &SharedVLCPlayer::isLoadingChanged, this, &ContextPanelModel::onEngineState);
        connect(vlc, &SharedVLCPlayer::isVODChanged, this, &ContextPanelModel::onPosition);
        connect(vlc, &SharedVLCPlayer::positionChanged, this, &ContextPanelModel::onPosition);
        connect(vlc, &SharedVLCPlayer::currentTimeChanged, m_live, &LiveContextModel::refreshTime);
    }
    // Signals report later changes only, so a panel created during playback takes its first state
    // here.
    refresh();
}

QColor ContextPanelModel::accentFor(Kind kind)
{
    switch (kind) {
    case Live:
        return QColor::fromRgbF(0.3f, 0.6f, 1.0f);
    case Movie:
        return QColor::fromRgbF(1.0f, 0.6f, 0.2f);
    case Series:
        return QColor::fromRgbF(0.8f, 0.4f, 1.0f);
    case None:
        break;
    }
    return QColor(142, 142, 147);
}

void ContextPanelModel::refresh()
{
    // Ends in onEngineState(), so the shown flag is brought up to date without a call of its own.
    onMediaChanged();
    onPosition();
    m_live->refreshTime();
}

void ContextPanelModel::onMediaChanged()
{
    PlayerViewModel *p = m_deps.player;
    Kind kind = None;
    if (p) {
        // An episode also sets the movie title: the series is asked first so
        // that it shows the series context.
        if (p->currentChannelId())
            kind = Live;
        else if (p->currentSeriesTitle())
            kind = Series;
        else if (p->currentMovieTitle())
            kind = Movie;
        // Passed on even when empty, so leaving a channel clears the live model.
        m_live->setChannelId(p->currentChannelId());
        m_movie->setTitle(kind == Movie ? p->currentMovieTitle() : std::nullopt);
        m_series->setTitles(p->currentSeriesTitle(), p->currentEpisodeTitle(), p->nextEpisodeTitle());
    }
    // The new kind is stored before the signal, because accentColor is computed from it and shares
    // this notification.
    if (kind != m_kind) {
        m_kind = kind;
        emit contentTypeChanged();
    }
    // Must follow the update of m_kind: if the engine already plays when the kind goes from None
    // to Movie, no engine signal is needed for the card to appear.
    onEngineState();
}

void ContextPanelModel::onEngineState()
{
    const SharedVLCPlayer *vlc = m_deps.vlc;
    const bool shown = m_kind != None && vlc && (vlc->isPlaying() || vlc->isLoading());
    if (shown != m_shown) {
        m_shown = shown;
        emit shownChanged();
    }
}

void ContextPanelModel::onPosition()
{
    const SharedVLCPlayer *vlc = m_deps.vlc;
    const bool isVOD = vlc && vlc->isVOD();
    // Without an engine the children get position 0 and no VOD, not the last known values.
    const double position = vlc ? double(vlc->position()) : 0.0;
    m_movie->setPlayback(isVOD, position);
    m_series->setPlayback(isVOD, position);
}

} // namespace kalvane
