/*
 * Declares the engine that lets code written against PlaybackEngine drive the libVLC player,
 * holding only a guarded pointer to it.
 */
#pragma once

#include "playback/PlaybackEngine.h"
#include "playback/SharedVLCPlayer.h"

#include <QPointer>

namespace kalvane {



// The controller's view of the one libVLC player.
class VlcPlaybackEngine : public PlaybackEngine
{
    Q_OBJECT
public:
    // Does not take ownership of the player; `parent` owns only this engine.
    explicit VlcPlaybackEngine(SharedVLCPlayer *player, QObject *parent = nullptr);

    // Null once the player has been destroyed, so check the result before use.
    SharedVLCPlayer *player() const { return m_player; }

    void play(const QUrl &url, bool muted, double volume) override;
    void stop() override;
    void pauseByUser() override;
    void resumeByUser() override;
    bool playerIsPlaying() const override;
    bool isPlaying() const override;
    bool isLoading() const override;
    void setLoading(bool loading) override;
    bool hasVideoOutput() const override;
    qint64 currentTimeMs() const override;
    qint64 durationMs() const override;
    float position() const override;
    // Holds a text only while the player reports an error.
    std::optional<QString> error() const override;
    StreamClass streamClass() const override;
    void setStreamClass(StreamClass streamClass) override;
    bool isVOD() const override;
    // Ignores its argument in this engine.
    void setIntentionalRestart(bool restart) override;
    void seekToPosition(float fraction) override;
    QList<TrackInfo> audioTracks() const override;
    int currentAudioTrackIndex() const override;
    void selectAudioTrack(int id) override;
    void refreshAudioTracks() override;
    QList<SubtitleTrack> embeddedSubtitleTracks() const override;
    bool hasEmbeddedSubtitles() const override;
    int currentSubtitleTrackIndex() const override;
    void selectSubtitleTrack(int id) override;

private:
    // Becomes null by itself when the player is destroyed, which is what the tests in the methods
    // rely on; a raw pointer would dangle there.
    QPointer<SharedVLCPlayer> m_player;
};

} // namespace kalvane
