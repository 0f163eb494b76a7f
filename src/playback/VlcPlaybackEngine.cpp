/*
 * Adapts the shared libVLC player to the PlaybackEngine interface: calls go down to the player and
 * its change signals are passed up as the engine's own. The engine keeps no playback state, so
 * each getter reads the player at the time of the call. The player can be destroyed first, so
 * calls test the guarded pointer; commands then do nothing and getters return a neutral value such
 * as false, 0, -1 or an empty list.
 */
#include "playback/VlcPlaybackEngine.h"

#include "playback/SharedVLCPlayer.h"

namespace kalvane {

VlcPlaybackEngine::VlcPlaybackEngine(SharedVLCPlayer *player, QObject *parent)
    : PlaybackEngine(parent), m_player(player)
{
    // Signals are connected to signals, so a change reaches the engine's listeners with the same
    // arguments and no slot between. Qt drops these connections when either object is destroyed.
    connect(player, &SharedVLCPlayer::audioTracksChanged, this, &PlaybackEngine::audioTracksChanged);
    connect(player, &SharedVLCPlayer::currentAudioTrackIndexChanged, this,
            &PlaybackEngine::currentAudioTrackIndexChanged);
    connect(player, &SharedVLCPlayer::embeddedSubtitleTracksChanged, this,
            &PlaybackEngine::embeddedSubtitleTracksChanged);
    connect(player, &SharedVLCPlayer::currentSubtitleTrackIndexChanged, this,
            &PlaybackEngine::currentSubtitleTrackIndexChanged);
    connect(player, &SharedVLCPlayer::currentTimeChanged, this, &PlaybackEngine::currentTimeChanged);
    // The flag is lowered before the signal goes out, so a directly connected listener that starts
    // playback again runs after the reset and cannot have its own state cleared by it.
    connect(player, &SharedVLCPlayer::unexpectedStopRaised, this, [this] {
        // The raise is handled here; the flag goes back down at once.
        if (m_player)
            m_player->setUnexpectedStop(false);
        emit unexpectedStop();
    });
}

void VlcPlaybackEngine::play(const QUrl &url, bool muted, double volume)
{
    if (m_player)
        m_player->play(url, muted, volume);
}

void VlcPlaybackEngine::stop()
{
    if (m_player)
        m_player->stop();
}

void VlcPlaybackEngine::pauseByUser()
{
    if (m_player)
        m_player->pause();
}

void VlcPlaybackEngine::resumeByUser()
{
    if (m_player)
        m_player->resume();
}

bool VlcPlaybackEngine::playerIsPlaying() const
{
    return m_player && m_player->playerIsPlaying();
}

bool VlcPlaybackEngine::isPlaying() const
{
    return m_player && m_player->isPlaying();
}

bool VlcPlaybackEngine::isLoading() const
{
    return m_player && m_player->isLoading();
}

void VlcPlaybackEngine::setLoading(bool loading)
{
    if (m_player)
        m_player->setLoading(loading);
}

bool VlcPlaybackEngine::hasVideoOutput() const
{
    return m_player && m_player->hasVideoOutput();
}

qint64 VlcPlaybackEngine::currentTimeMs() const
{
    // Zero also stands for a player that is gone, so callers cannot tell that from the start of
    // the media.
    return m_player ? m_player->currentTime() : 0;
}

qint64 VlcPlaybackEngine::durationMs() const
{
    return m_player ? m_player->duration() : 0;
}

float VlcPlaybackEngine::position() const
{
    return m_player ? m_player->position() : 0.0f;
}

std::optional<QString> VlcPlaybackEngine::error() const
{
    // The player's text is passed on only while hasError is true; nullopt covers both no error and
    // no player.
    if (!m_player || !m_player->hasError())
        return std::nullopt;
    return m_player->error();
}

PlaybackEngine::StreamClass VlcPlaybackEngine::streamClass() const
{
    // Without a player the stream counts as live, the same answer as the fallback at the end.
    if (!m_player)
        return StreamClass::live;
    switch (m_player->streamType()) {
    case SharedVLCPlayer::StreamType::live:
        return StreamClass::live;
    case SharedVLCPlayer::StreamType::catchup:
        return StreamClass::catchup;
    case SharedVLCPlayer::StreamType::vod:
        return StreamClass::vod;
    }
    // Needed for a value outside the listed types; a new stream type has to be added here and in
    // setStreamClass, or it reads as live.
    return StreamClass::live;
}

void VlcPlaybackEngine::setStreamClass(StreamClass streamClass)
{
    // A class set without a player is lost, as nothing is stored here: streamClass still answers
    // live afterwards.
    if (!m_player)
        return;
    switch (streamClass) {
    case StreamClass::live:
        m_player->setStreamType(SharedVLCPlayer::StreamType::live);
        break;
    case StreamClass::catchup:
        m_player->setStreamType(SharedVLCPlayer::StreamType::catchup);
        break;
    case StreamClass::vod:
        m_player->setStreamType(SharedVLCPlayer::StreamType::vod);
        break;
    }
}

bool VlcPlaybackEngine::isVOD() const
{
    return m_player && m_player->isVOD();
}

void VlcPlaybackEngine::setIntentionalRestart(bool)
{
    // The player clears its restart mark by itself when a start settles.
}

void VlcPlaybackEngine::seekToPosition(float fraction)
{
    if (m_player)
        m_player->seekToPosition(fraction);
}

QList<TrackInfo> VlcPlaybackEngine::audioTracks() const
{
    return m_player ? m_player->audioTracks() : QList<TrackInfo>();
}

int VlcPlaybackEngine::currentAudioTrackIndex() const
{
    // The -1 for a missing player is the same id that TrackInfo uses for its "off" entry.
    return m_player ? m_player->currentAudioTrackIndex() : -1;
}

void VlcPlaybackEngine::selectAudioTrack(int id)
{
    if (m_player)
        m_player->selectAudioTrack(id);
}

void VlcPlaybackEngine::refreshAudioTracks()
{
    if (m_player)
        m_player->refreshAudioTracks();
}

QList<SubtitleTrack> VlcPlaybackEngine::embeddedSubtitleTracks() const
{
    // Returned by value, so the caller's list stays valid after the player changes its tracks or
    // goes away.
    return m_player ? m_player->embeddedSubtitleTracks() : QList<SubtitleTrack>();
}

bool VlcPlaybackEngine::hasEmbeddedSubtitles() const
{
    return m_player && m_player->hasEmbeddedSubtitles();
}

int VlcPlaybackEngine::currentSubtitleTrackIndex() const
{
    // Without a player this is -1, which SubtitleLoader::selectEmbeddedTrack takes as no stream.
    return m_player ? m_player->currentSubtitleTrackIndex() : -1;
}

void VlcPlaybackEngine::selectSubtitleTrack(int id)
{
    if (m_player)
        m_player->selectSubtitleTrack(id);
}

} // namespace kalvane
