#pragma once

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <functional>
#include <memory>

class QMediaPlayer;
class QAudioOutput;
class QTimer;
class QVideoSink;

namespace kalvane {

// The platform media player path as the controller drives it. One object
// plays one address; the controller makes a new one for every start.
class PlatformPlayer : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~PlatformPlayer() override = default;

    // volume is a fraction 0...1 (0 when muted).
    virtual void start(const QUrl &url, double volume) = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void seek(double seconds) = 0;
    // Where the picture goes; none plays sound only.
    virtual void setVideoSink(QVideoSink *sink) { Q_UNUSED(sink); }

signals:
    // Every half second while it plays; duration is NaN when the media has
    // no finite length (a live stream).
    void timeObserved(double seconds, double duration);
    void finished();
    void failed(const QString &message);
};

class PlayerViewModel;
// Makes a platform player for a start of `model`.
using PlatformPlayerFactory = std::function<std::unique_ptr<PlatformPlayer>(PlayerViewModel &model)>;

// Qt Multimedia (QMediaPlayer) implementation.
class QtPlatformPlayer : public PlatformPlayer
{
    Q_OBJECT
public:
    explicit QtPlatformPlayer(int observeIntervalMs = 500, QObject *parent = nullptr);
    ~QtPlatformPlayer() override;

    void start(const QUrl &url, double volume) override;
    void play() override;
    void pause() override;
    void seek(double seconds) override;

    void setVideoSink(QVideoSink *sink) override;
    QMediaPlayer *mediaPlayer() const { return m_player; }

private:
    void observe();

    QMediaPlayer *m_player;
    QAudioOutput *m_audio;
    QTimer *m_observer;
    bool m_ended = false;
};

} // namespace kalvane
