#include "playback/PlayerViewModel.h"

#include "app/LanguageManager.h"
#include "app/Clock.h"
#include "app/NotificationCenter.h"
#include "app/SettingsStore.h"
#include "model/Error.h"
#include "playback/ExternalPlayerService.h"
#include "playback/MovieProgressManager.h"
#include "playback/PlaybackEngine.h"
#include "playback/PlaybackSource.h"
#include "providers/http/UrlHelpers.h"

#include <QLocale>
#include <QLoggingCategory>
#include <QVariantMap>
#include <algorithm>
#include <cmath>
#include <exception>

#include "playback/PlayerViewModelDetail.h"

namespace kalvane {

using namespace player_detail;

void PlayerViewModel::attemptReconnect()
{
    if (!m_currentChannel)
        return;
    if (!elapsedAtLeast(m_lastReconnectTime, m_t.reconnectSpacingMs))
        return;
    m_lastReconnectTime = m_clock->now();
    m_progressMarkMs = m_engine->currentTimeMs();
    const int n = ++m_reconnectAttempts;
    const int maxAttempts = 2;
    if (n <= maxAttempts) {
        const int delay = std::min(2 * n + 3, 12) * m_t.reconnectUnitMs;
        qCDebug(lcPlayer) << "🔄 reconnect" << n << "in" << delay << "ms";
        m_isReconnecting = true;
        m_reconnectChannel = m_currentChannel;
        m_reconnectTimer.start(delay);
        return;
    }
    setError(LanguageManager::shared()->format(QStringLiteral("player.channel_unavailable"), {maxAttempts}));
    // The engine's text of this last failure is no news: it must not replace
    // the message (nor start a new series through the state copy).
    m_lastEngineError = m_engine->error();
    setLoading(false);
    m_isReconnecting = false;
    m_reconnectAttempts = 0;
    m_watchdogTimer.stop();
    m_frozenSeconds = 0;
    cancelStartCheck();
}

bool PlayerViewModel::streamRecovered()
{
    // A picture that stands still while the engine says it plays is no
    // recovery: taken for one, it ended the series before its message, and
    // such a stream was restarted (a new connection each time) without end.
    constexpr qint64 recoveredAfterMs = 1000;
    const qint64 now = m_engine->currentTimeMs();
    if (now < m_progressMarkMs)
        m_progressMarkMs = now;
    return m_engine->isPlaying() && now - m_progressMarkMs >= recoveredAfterMs;
}

void PlayerViewModel::resetReconnectState()
{
    m_reconnectTimer.stop();
    m_reconnectAttempts = 0;
    m_isReconnecting = false;
    m_watchdogTimer.stop();
    m_frozenSeconds = 0;
}

void PlayerViewModel::handleUnexpectedStop()
{
    if (m_engine->isVOD() && m_currentURL && !m_isReconnecting) {
        // The end of the media is not a failure: nothing to reconnect.
        const qint64 length = m_engine->durationMs();
        if (length > 0
            && (m_engine->position() >= 0.995f || m_engine->currentTimeMs() >= length - 1500)) {
            setPlaying(false);
            return;
        }
        vodReconnect(*m_currentURL, 1, m_currentTime);
        return;
    }
    if (m_currentChannel && !m_isPlayingCatchup && !m_isReconnecting) {
        attemptReconnect();
        return;
    }
    if (m_isPlayingCatchup) {
        m_isPlayingCatchup = false;
        m_catchupProgram.reset();
        m_engine->setStreamClass(PlaybackEngine::StreamClass::live);
        emit mediaChanged();
    }
}

void PlayerViewModel::vodReconnect(const QUrl &url, int attempt, double resumeAt)
{
    if (attempt > 5) {
        m_isReconnecting = false;
        return;
    }
    m_isReconnecting = true;
    QTimer::singleShot(2 * attempt * m_t.vodReconnectUnitMs, this, [this, url, attempt, resumeAt] {
        if (m_currentURL != url)
            return;
        m_engine->play(url, m_isMuted, m_volume);
        QTimer::singleShot(m_t.vodCheckDelayMs, this, [this, url, attempt, resumeAt] {
            if (m_engine->isPlaying()) {
                const double d = double(m_engine->durationMs()) / 1000.0;
                if (d > 0 && resumeAt > 0)
                    m_engine->seekToPosition(float(resumeAt / d));
                m_isReconnecting = false;
                return;
            }
            vodReconnect(url, attempt + 1, resumeAt);
        });
    });
}


} // namespace kalvane
