#pragma once

#include <QObject>
#include <QPointF>
#include <QtQml/qqmlregistration.h>

class QTimer;

namespace kalvane {

// When the controls over the video show, and when the pointer hides with
// them. They start shown; every interaction shows them and restarts the hide
// delay, which hides them only while the stream plays. The pointer hides only
// in full screen, together with the controls; `cursorHidden` is a plain flag
// the view turns into its cursor shape, so hides and shows stay balanced.
//
// Interactions: pointerMoved (only past the threshold, strictly), drags,
// clicks (toggle) and the "playerControlsInteracted" notification.
class ControlsVisibility : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool showControls READ showControls NOTIFY showControlsChanged)
    Q_PROPERTY(bool cursorHidden READ cursorHidden NOTIFY cursorHiddenChanged)
    Q_PROPERTY(int hideDelayMs READ hideDelayMs WRITE setHideDelayMs NOTIFY hideDelayMsChanged)
    Q_PROPERTY(double mouseMoveThreshold READ mouseMoveThreshold WRITE setMouseMoveThreshold NOTIFY mouseMoveThresholdChanged)
    Q_PROPERTY(bool alwaysShow READ alwaysShow WRITE setAlwaysShow NOTIFY alwaysShowChanged)
    Q_PROPERTY(bool playing READ playing WRITE setPlaying NOTIFY playingChanged)
    Q_PROPERTY(bool fullscreen READ fullscreen WRITE setFullscreen NOTIFY fullscreenChanged)
    Q_PROPERTY(bool hideTimerRunning READ hideTimerRunning NOTIFY hideTimerRunningChanged)

public:
    explicit ControlsVisibility(QObject *parent = nullptr);

    bool showControls() const { return m_showControls; }
    bool cursorHidden() const { return m_cursorHidden; }
    int hideDelayMs() const { return m_hideDelayMs; }
    void setHideDelayMs(int ms);
    double mouseMoveThreshold() const { return m_threshold; }
    void setMouseMoveThreshold(double points);
    bool alwaysShow() const { return m_alwaysShow; }
    void setAlwaysShow(bool always);
    bool playing() const { return m_playing; }
    void setPlaying(bool playing);
    bool fullscreen() const { return m_fullscreen; }
    void setFullscreen(bool fullscreen);
    bool hideTimerRunning() const;
    QPointF lastPointerPosition() const { return m_lastPosition; }

    // The overlay came on screen / went away.
    Q_INVOKABLE void appeared();
    Q_INVOKABLE void disappeared();
    // Hover position in the overlay's coordinates.
    Q_INVOKABLE void pointerMoved(QPointF position);
    // A drag over the video (every change).
    Q_INVOKABLE void dragged() { reveal(); }
    Q_INVOKABLE void clicked();
    // Shows the controls and the pointer and restarts the hide delay.
    Q_INVOKABLE void reveal();

signals:
    void showControlsChanged();
    void cursorHiddenChanged();
    void hideDelayMsChanged();
    void mouseMoveThresholdChanged();
    void alwaysShowChanged();
    void playingChanged();
    void fullscreenChanged();
    void hideTimerRunningChanged();

private:
    void restartHideTimer();
    void hideTimerFired();
    void setShowControls(bool show);
    void hidePointer();
    void showPointer();

    QTimer *m_hideTimer = nullptr;
    bool m_showControls = true;
    bool m_cursorHidden = false;
    int m_hideDelayMs = 3000;
    double m_threshold = 5.0;
    bool m_alwaysShow = false;
    bool m_playing = false;
    bool m_fullscreen = false;
    QPointF m_lastPosition;
};

} // namespace kalvane
