/*
 * Plays an address through QMediaPlayer, turning its status changes into finished() and failed()
 * while a timer polls the position for timeObserved(). start() and play() run the timer; the end
 * of the media or an error stops it. m_ended limits finished() to once per start().
 */
#include "playback/PlatformPlayer.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QTimer>
#include <QVideoSink>
#include <cmath>
#include <limits>

namespace kalvane {

QtPlatformPlayer::QtPlatformPlayer(int observeIntervalMs, QObject *parent)
    : PlatformPlayer(parent), m_player(new QMediaPlayer(this)), m_audio(new QAudioOutput(this)),
      m_observer(new QTimer(this))
{
    m_player->setAudioOutput(m_audio);
    m_observer->setInterval(observeIntervalMs);
    connect(m_observer, &QTimer::timeout, this, &QtPlatformPlayer::observe);
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus s) {
        if (s == QMediaPlayer::EndOfMedia && !m_ended) {
            m_ended = true;
            // Sends the final time before finished(). m_ended is set first because observe()
            // otherwise ignores a player that is no longer playing.
            observe();
            m_observer->stop();
            emit finished();
        } else if (s == QMediaPlayer::InvalidMedia) {
            m_observer->stop();
            emit failed(m_player->errorString());
        }
    });
    connect(m_player, &QMediaPlayer::errorOccurred, this,
            [this](QMediaPlayer::Error error, const QString &text) {
                // Invalid media is reported by the status handler above, so it is skipped here to
                // avoid a second failed().
                if (error == QMediaPlayer::NoError || m_player->mediaStatus() == QMediaPlayer::InvalidMedia)
                    return;
                m_observer->stop();
                emit failed(text);
            });
}

QtPlatformPlayer::~QtPlatformPlayer()
{
    m_observer->stop();
    m_player->stop();
}

void QtPlatformPlayer::start(const QUrl &url, double volume)
{
    m_ended = false;
    m_audio->setVolume(float(std::clamp(volume, 0.0, 1.0)));
    m_player->setSource(url);
    m_player->play();
    m_observer->start();
}

void QtPlatformPlayer::play()
{
    m_player->play();
    m_observer->start();
}

void QtPlatformPlayer::pause()
{
    m_player->pause();
}

void QtPlatformPlayer::seek(double seconds)
{
    // QMediaPlayer counts in whole milliseconds: 12.3456 s becomes 12346.
    m_player->setPosition(qint64(std::llround(seconds * 1000.0)));
}

void QtPlatformPlayer::setVideoSink(QVideoSink *sink)
{
    m_player->setVideoSink(sink);
}

void QtPlatformPlayer::observe()
{
    // pause() leaves the timer running, so ticks during a pause end here without a signal.
    if (m_player->playbackState() != QMediaPlayer::PlayingState && !m_ended)
        return;
    const qint64 d = m_player->duration();
    // NaN stands for an unknown length, which MovieProgressManager::saveProgress() ignores without
    // touching the stored point.
    const double duration = d > 0 ? double(d) / 1000.0 : std::numeric_limits<double>::quiet_NaN();
    emit timeObserved(double(m_player->position()) / 1000.0, duration);
}

} // namespace kalvane
