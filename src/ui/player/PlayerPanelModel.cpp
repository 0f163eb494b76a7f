/*
 * Holds the state that one player panel shows and passes its card actions on to the player.
 * Changes arrive as signals from the libVLC player, the player controller, the channel list and
 * the language, or as named app notifications; the constructor connects them and then works out
 * the first title. Values computed on request, such as controlsVisible, depend on those forwarded
 * signals to be read again. The controls start out shown, and the hide timer hides them only
 * during playback. The detached and picture-in-picture flags are set both by the actions here and
 * by notifications, so setting one twice must be harmless.
 */
#include "ui/player/PlayerPanelModel.h"

#include "app/LanguageManager.h"
#include "app/NotificationCenter.h"
#include "playback/PlayerViewModel.h"
#include "playback/SharedVLCPlayer.h"
#include "ui/app/AppServices.h"
#include "sources/ContentListModel.h"
#include "sources/SourceManager.h"
#include "ui/player/DetachedPlayerWindowController.h"
#include "ui/player/PictureInPicture.h"

#include <QQmlEngine>
#include <algorithm>

namespace kalvane {

PlayerPanelModel::Dependencies PlayerPanelModel::Dependencies::fromApp()
{
    Dependencies d;
    AppServices *root = AppServices::instance();
    d.player = root ? root->playerViewModel() : PlayerViewModel::shared();
    d.vlc = SharedVLCPlayer::shared();
    // Without AppServices there is no channel list, so channelName() finds nothing and the badge
    // falls back to the other titles.
    d.sources = root ? root->sourceManager() : nullptr;
    d.language = LanguageManager::shared();
    d.detached = DetachedPlayerWindowController::shared();
    d.pip = &PictureInPicture::shared;
    return d;
}

PlayerPanelModel::PlayerPanelModel(QObject *parent) : PlayerPanelModel(Dependencies::fromApp(), parent) {}

QObject *PlayerPanelModel::viewModelObject() const
{
    return m_player.data();
}

PlayerPanelModel::PlayerPanelModel(const Dependencies &deps, QObject *parent)
    : QObject(parent), m_deps(deps), m_player(deps.player), m_vlc(deps.vlc)
{
    m_hideTimer.setSingleShot(true);
    m_hideTimer.setInterval(5000);
    connect(&m_hideTimer, &QTimer::timeout, this, &PlayerPanelModel::hideTimerFired);

    // A panel built while the video is in another window leaves it there.
    m_isDetachedActive = deps.detached && deps.detached->isOnScreen();
    // Only the flag is taken over. m_pipController stays null for a panel opened elsewhere, and
    // togglePiP() asks for the current one when it has to close it.
    m_isPiPActive = pip() && pip()->current();

    connect(NotificationCenter::instance(), &NotificationCenter::posted, this,
            [this](const QString &name, const QVariant &) { onNotification(name); });

    if (m_vlc) {
        // controlsVisible and showBadge both depend on whether the player is playing, so they have
        // to be read again here.
        connect(m_vlc, &SharedVLCPlayer::isPlayingChanged, this, &PlayerPanelModel::controlsChanged);
        connect(m_vlc, &SharedVLCPlayer::positionChanged, this, &PlayerPanelModel::seekFillChanged);
        connect(m_vlc, &SharedVLCPlayer::isVODChanged, this, &PlayerPanelModel::seekFillChanged);
    }
    if (m_player) {
        connect(m_player, &PlayerViewModel::mediaChanged, this, &PlayerPanelModel::updateNowPlayingTitle);
        connect(m_player, &PlayerViewModel::pendingResumeChanged, this, &PlayerPanelModel::resumeChanged);
        connect(m_player, &PlayerViewModel::autoplayChanged, this, &PlayerPanelModel::upNextChanged);
    }
    if (deps.sources) {
        // Pages of a load arrive as appended rows: only those are added.
        connect(deps.sources->channelsModel(), &QAbstractItemModel::rowsInserted, this,
                [this](const QModelIndex &, int first, int last) {
                    // The pending rebuild reads the whole list, these rows included.
                    if (m_channelNamesDirty)
                        return;
                    // Keeping a name already in the table is right only because new rows come
                    // after the known ones. `last` is inclusive.
                    const QList<Channel> &list = m_deps.sources->channels();
                    for (int i = first; i <= last && i < list.size(); ++i)
                        if (!m_channelNames.contains(list[i].id))
                            m_channelNames.insert(list[i].id, list[i].name); // the first row of an id wins
                });
        // Only marks the table as stale; the next channelName() call pays for the rebuild.
        connect(deps.sources->channelsModel(), &QAbstractItemModel::modelReset, this,
                [this] { m_channelNamesDirty = true; });
        // Emitted after the rows above.
        connect(deps.sources, &SourceManager::channelsChanged, this, &PlayerPanelModel::updateNowPlayingTitle);
    }
    if (deps.language)
        connect(deps.language, &LanguageManager::revisionChanged, this, &PlayerPanelModel::updateNowPlayingTitle);
    updateNowPlayingTitle();
}

PlayerPanelModel::~PlayerPanelModel() = default;

PictureInPicture *PlayerPanelModel::pip() const
{
    return m_deps.pip ? m_deps.pip() : nullptr;
}

bool PlayerPanelModel::pipAvailable() const
{
    return pip() != nullptr;
}

// --- controls ---------------------------------------------------------------

bool PlayerPanelModel::controlsVisible() const
{
    // The flag counts only during playback: paused, stopped or without a player, the controls are
    // visible whatever it says.
    return m_showControls || !(m_vlc && m_vlc->isPlaying());
}

bool PlayerPanelModel::showBadge() const
{
    // Stricter than controlsVisible(): a paused video shows its controls but no badge.
    return m_showControls && m_vlc && m_vlc->isPlaying();
}

void PlayerPanelModel::setHideDelayMs(int ms)
{
    if (ms == m_hideTimer.interval())
        return;
    // Qt restarts a running timer when its interval changes, so a pending hide waits the full new
    // delay from now.
    m_hideTimer.setInterval(ms);
    emit hideDelayChanged();
}

void PlayerPanelModel::setShowControls(bool on)
{
    if (on == m_showControls)
        return;
    m_showControls = on;
    emit controlsChanged();
}

void PlayerPanelModel::startHideTimer()
{
    // Starting a running timer begins the wait again, so the last pointer exit decides when the
    // controls hide.
    m_hideTimer.start();
    // The flag has not changed; this emit is for hideTimerActive, which shares the signal.
    emit controlsChanged();
}

void PlayerPanelModel::hideTimerFired()
{
    // Paused or stopped: the controls stay, and no new hide is scheduled.
    if (m_vlc && m_vlc->isPlaying())
        setShowControls(false);
    // The single-shot timer is already inactive at this point, so hideTimerActive has changed even
    // when the controls stay.
    emit controlsChanged();
}

void PlayerPanelModel::appeared()
{
    startHideTimer();
}

void PlayerPanelModel::pointerEntered()
{
    // Stopping the timer keeps the controls up for as long as the pointer stays inside; only
    // pointerExited() starts a new wait.
    m_hideTimer.stop();
    setShowControls(true);
    emit controlsChanged();
}

void PlayerPanelModel::pointerExited()
{
    startHideTimer();
}

// --- where the video is -----------------------------------------------------

void PlayerPanelModel::setDetachedActive(bool on)
{
    // Absorbs the echo when openWindow() has set the flag and detachedPlayerOpened then asks for
    // the same value.
    if (on == m_isDetachedActive)
        return;
    m_isDetachedActive = on;
    emit placeChanged();
}

void PlayerPanelModel::setPiPActive(bool on)
{
    if (on == m_isPiPActive)
        return;
    m_isPiPActive = on;
    emit placeChanged();
}

void PlayerPanelModel::onNotification(const QString &name)
{
    if (name == QLatin1String("detachedPlayerOpened")) {
        setDetachedActive(true);
    } else if (name == QLatin1String("detachedPlayerClosed")) {
        setDetachedActive(false);
    } else if (name == QLatin1String("pipOpened")) {
        setPiPActive(true);
    } else if (name == QLatin1String("pipClosed")) {
        setPiPActive(false);
        // hasPiPController is notified through placeChanged too, so dropping the controller needs
        // an emit besides the flag's.
        if (m_pipController) {
            m_pipController = nullptr;
            emit placeChanged();
        }
    } else if (name == QLatin1String("pipAvailabilityChanged")) {
        emit pipAvailableChanged();
    }
}

void PlayerPanelModel::openWindow()
{
    // Set before the window is shown, so videoIsHere turns false in this turn and the panel can
    // release the video first.
    setDetachedActive(true);
    // Shown on the next turn, after the panel's host has let go.
    if (DetachedPlayerWindowController *controller = m_deps.detached) {
        // The window is made with the engine of the view that first asks.
        if (QQmlEngine *engine = qmlEngine(this))
            controller->setEngine(engine);
        QPointer<DetachedPlayerWindowController> guard(controller);
        // The controller is the context, not this panel: the window still opens if the panel is
        // destroyed before the next turn.
        QTimer::singleShot(0, controller, [guard] {
            if (guard)
                guard->show();
        });
    }
}

void PlayerPanelModel::togglePiP()
{
    PictureInPicture *impl = pip();
    if (m_isPiPActive) {
        // A panel opened elsewhere is closed too: clearing the flag alone
        // would leave it open and black once the video comes back here.
        QObject *controller = m_pipController ? m_pipController.data() : (impl ? impl->current() : nullptr);
        // Cleared before close(), so a pipClosed posted from inside that call finds no controller
        // left to drop. The local pointer still names the one to close.
        m_pipController = nullptr;
        if (impl && controller)
            impl->close(controller);
        // Clears the flag even when there was nothing to close; if a notification has already done
        // so, this does nothing.
        setPiPActive(false);
        emit placeChanged();
        return;
    }
    if (!impl)
        return;
    QObject *controller = impl->open();
    // Nothing was opened, so the flag stays false and the video stays where it is.
    if (!controller)
        return;
    // Stored before the flag is set, so a binding woken by placeChanged sees both.
    m_pipController = controller;
    setPiPActive(true);
    // If pipOpened came during open(), the flag was already true and the setter stayed silent;
    // this emit still announces the controller.
    emit placeChanged();
}

// --- card actions -----------------------------------------------------------

double PlayerPanelModel::seekFraction(double x, double width)
{
    // Written as a negation so that a NaN width is refused along with zero and negative ones.
    if (!(width > 0))
        return -1;
    // On a bar 200 wide, x = 150 gives 0.75, x = -10 gives 0 and x = 250 gives 1.
    float f = float(x / width);
    f = std::min(f, 1.0f);
    f = std::max(f, 0.0f);
    return f;
}

double PlayerPanelModel::seekFill() const
{
    // Anything that is not VOD draws an empty bar. The clamp keeps a position outside the range
    // from drawing past either end.
    return m_vlc && m_vlc->isVOD() ? std::clamp(double(m_vlc->position()), 0.0, 1.0) : 0.0;
}

void PlayerPanelModel::seekAt(double x, double width)
{
    if (!m_vlc || !m_vlc->isVOD())
        return;
    // The -1 for a bar without width fails the test below, so a click before layout does not jump
    // to the start.
    const double f = seekFraction(x, width);
    if (f >= 0)
        m_vlc->seekToPosition(float(f));
}

void PlayerPanelModel::togglePlayPause()
{
    if (m_player)
        m_player->togglePlayPause();
}

void PlayerPanelModel::stop()
{
    // The full stop: every engine, the channel, tracking and supervision.
    if (m_player)
        m_player->stop();
}

void PlayerPanelModel::toggleMute()
{
    if (m_vlc)
        m_vlc->toggleMute();
}

// --- badge ------------------------------------------------------------------

QString PlayerPanelModel::nowPlayingTitleFor(const QString &channelName, const QString &movieTitle,
                                             const QString &seriesTitle, const QString &episodeTitle,
                                             const QString &noSignal)
{
    // Null marks a title as absent, and the first one present wins: a channel hides a movie, and a
    // movie hides an episode.
    if (!channelName.isNull())
        return channelName;
    if (!movieTitle.isNull())
        return movieTitle;
    // Both parts are required: "Show" and "Pilot" give "Show - Pilot", while either one alone
    // falls through to the no-signal text.
    if (!seriesTitle.isNull() && !episodeTitle.isNull())
        return seriesTitle + QStringLiteral(" - ") + episodeTitle;
    return noSignal;
}

QString PlayerPanelModel::channelName(const QUuid &id)
{
    if (m_channelNamesDirty) {
        m_channelNames.clear();
        if (m_deps.sources) {
            // For rows A "One", B "Two", A "Three", the backward walk stores "Three" and then
            // replaces it with "One", matching what the append path keeps.
            const QList<Channel> &channels = m_deps.sources->channels();
            m_channelNames.reserve(channels.size());
            // insert() replaces: walking backwards leaves the first of an id.
            for (auto it = channels.crbegin(); it != channels.crend(); ++it)
                m_channelNames.insert(it->id, it->name);
        }
        m_channelNamesDirty = false;
    }
    const auto it = m_channelNames.constFind(id);
    // An unknown id gives a null string, which nowPlayingTitleFor() takes as no channel.
    return it == m_channelNames.constEnd() ? QString() : *it;
}

void PlayerPanelModel::updateNowPlayingTitle()
{
    // All four start out null and stay so unless the controller supplies a value; the title rule
    // relies on that.
    QString channel, movie, series, episode;
    if (m_player) {
        if (const auto id = m_player->currentChannelId())
            channel = channelName(*id);
        if (const auto t = m_player->currentMovieTitle())
            movie = *t;
        if (!m_player->currentSeriesTitleText().isNull() && m_player->currentEpisodeTitle()) {
            series = m_player->currentSeriesTitleText();
            episode = *m_player->currentEpisodeTitle();
        }
    }
    // Without a language manager the key itself serves as the text.
    const QString noSignal = m_deps.language ? m_deps.language->localized(QStringLiteral("player.no_signal"))
                                             : QStringLiteral("player.no_signal");
    const QString title = nowPlayingTitleFor(channel, movie, series, episode, noSignal);
    // Several signals lead here, and many leave the title as it was; only a different text reaches
    // the bindings.
    if (title == m_nowPlayingTitle)
        return;
    m_nowPlayingTitle = title;
    emit nowPlayingTitleChanged();
}

// --- resume prompt ----------------------------------------------------------

bool PlayerPanelModel::showResumePrompt() const
{
    return m_player && m_player->hasPendingResume();
}

QString PlayerPanelModel::resumePositionText() const
{
    return m_player ? m_player->pendingResumeText() : QString();
}

void PlayerPanelModel::resumeFromStart()
{
    if (m_player)
        m_player->declineResume();
}

void PlayerPanelModel::resume()
{
    if (m_player)
        m_player->acceptResume();
}

// --- up-next banner ---------------------------------------------------------

bool PlayerPanelModel::showUpNext() const
{
    // The controller's banner flag is not enough: without a next episode the banner would have
    // nothing to name.
    return m_player && m_player->showAutoplayBanner() && m_player->hasAutoplayNextEpisode();
}

QString PlayerPanelModel::upNextText() const
{
    // Does not look at the banner flag, so the text can be read before the banner shows.
    if (!m_player || !m_player->hasAutoplayNextEpisode())
        return {};
    return LanguageManager::shared()->format(QStringLiteral("series.episode_number_title"),
                                             {m_player->autoplayNextEpisodeNumber(), m_player->autoplayNextEpisodeTitle()});
}

int PlayerPanelModel::autoplayCountdown() const
{
    return m_player ? m_player->autoplayCountdown() : 0;
}

double PlayerPanelModel::ringFraction() const
{
    // The ring fills as the countdown falls: 5 gives 0, 4 gives 0.2 and 0 gives 1. A count above 5
    // would go negative and is held at 0; without a controller the count is 0 and the ring is
    // full.
    return std::clamp((5.0 - autoplayCountdown()) / 5.0, 0.0, 1.0);
}

void PlayerPanelModel::cancelAutoplay()
{
    if (m_player)
        m_player->cancelAutoplay();
}

void PlayerPanelModel::playNextNow()
{
    if (m_player)
        m_player->playNextEpisodeNow();
}

} // namespace kalvane
