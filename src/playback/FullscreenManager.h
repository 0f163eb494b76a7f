#pragma once

#include <QObject>

class QTimer;
class QWindow;

namespace kalvane {

// The one record of whether a window is in full screen and whether the
// full-screen controls (and the pointer) are shown. Follows the windows'
// states; in full screen every pointer movement or key press shows the
// controls and the pointer, which hide again after a quiet spell (3 s).
// It never puts a window into full screen itself.
class FullscreenManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isFullscreen READ isFullscreen NOTIFY isFullscreenChanged)
    Q_PROPERTY(bool showControls READ showControls NOTIFY showControlsChanged)

public:
    static constexpr int defaultHideDelayMs = 3000;

    // Watches every window of the application (an application event filter).
    explicit FullscreenManager(QObject *parent = nullptr);
    ~FullscreenManager() override;

    static FullscreenManager *shared();
    static void setShared(FullscreenManager *manager);

    bool isFullscreen() const { return m_isFullscreen; }
    bool showControls() const { return m_showControls; }

    void setHideDelayMs(int ms) { m_hideDelayMs = ms; }
    int hideDelayMs() const { return m_hideDelayMs; }

    // The reactions to a window entering and leaving full screen.
    void windowEnteredFullscreen();
    void windowExitedFullscreen();
    // (Re)starts the one-shot hide timer.
    void restartHideTimer();
    // Stops watching pointer and keys.
    void removeEventMonitor();

    bool isMonitoring() const { return m_monitoring; }
    bool isPointerHidden() const { return m_pointerHidden; }
    bool isHideTimerRunning() const;

signals:
    void isFullscreenChanged();
    void showControlsChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void activity();
    void hideTimerFired();
    void setShowControls(bool show);
    void setPointerHidden(bool hidden);

    bool m_isFullscreen = false;
    bool m_showControls = true;
    bool m_monitoring = false;
    bool m_pointerHidden = false;
    int m_hideDelayMs = defaultHideDelayMs;
    QTimer *m_controlsTimer = nullptr;
};

} // namespace kalvane
