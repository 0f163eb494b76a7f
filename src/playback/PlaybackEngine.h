#pragma once

#include "playback/TrackTypes.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <optional>

namespace kalvane {

// What the player controller needs of the built-in (libVLC) engine. The real
// one is an adapter over SharedVLCPlayer; tests drive a fake.
class PlaybackEngine : public QObject
{
    Q_OBJECT
public:
    enum class StreamClass { live, catchup, vod };

    using QObject::QObject;
    ~PlaybackEngine() override = default;

    // Starts `url`; volume is a fraction 0...1.
    virtual void play(const QUrl &url, bool muted, double volume) = 0;
    // The user's stop.
    virtual void stop() = 0;
    // Pause or resume made by the user.
    virtual void pauseByUser() = 0;
    virtual void resumeByUser() = 0;
    // The media player itself reports that it plays (not the published flag).
    virtual bool playerIsPlaying() const = 0;

    // Published state.
    virtual bool isPlaying() const = 0;
    virtual bool isLoading() const = 0;
    virtual void setLoading(bool loading) = 0;
    virtual bool hasVideoOutput() const = 0;
    virtual qint64 currentTimeMs() const = 0;
    virtual qint64 durationMs() const = 0;
    virtual float position() const = 0;
    virtual std::optional<QString> error() const = 0;

    virtual StreamClass streamClass() const = 0;
    virtual void setStreamClass(StreamClass streamClass) = 0;
    virtual bool isVOD() const = 0;
    virtual void setIntentionalRestart(bool restart) = 0;

    virtual void seekToPosition(float fraction) = 0;

    virtual QList<TrackInfo> audioTracks() const = 0;
    virtual int currentAudioTrackIndex() const = 0;
    virtual void selectAudioTrack(int id) = 0;
    virtual void refreshAudioTracks() = 0;

    // Subtitle streams inside the playing media (libVLC's "off" entry left
    // out) and the id of the one shown, -1 for none.
    virtual QList<SubtitleTrack> embeddedSubtitleTracks() const { return {}; }
    virtual bool hasEmbeddedSubtitles() const { return false; }
    virtual int currentSubtitleTrackIndex() const { return -1; }
    virtual void selectSubtitleTrack(int id) { Q_UNUSED(id); }

signals:
    void audioTracksChanged();
    void currentAudioTrackIndexChanged();
    void embeddedSubtitleTracksChanged();
    void currentSubtitleTrackIndexChanged();
    // The playback time moved (currentTimeMs).
    void currentTimeChanged();
    // A stop nobody asked for (end of a VOD, error or stall of a live stream).
    void unexpectedStop();
};

} // namespace kalvane
