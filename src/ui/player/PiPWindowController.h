#pragma once

#include "ui/player/PiPGeometry.h"
#include "ui/player/PictureInPicture.h"

#include <QObject>
#include <QQuickWindow>
#include <QPointer>
#include <QPointF>
#include <QRect>
#include <QtQml/qqmlregistration.h>
#include <memory>

class QPropertyAnimation;
class QQmlEngine;
class QQuickItem;
class QScreen;
class QTimer;

namespace kalvane {

class DisplayPowerMonitor;
class SharedVLCPlayer;
class SleepPreventer;

// One opening of the floating picture-in-picture panel: a frameless window
// above the others, on every desktop, that never takes focus, with its own
// video host and hover controls. It snaps to screen edges while dragged,
// tucks away at the left or right side after a short rest there, keeps the
// display awake while the video plays, pauses when the displays sleep, and
// on closing (by any means, once) hands the video back.
class PiPWindowController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the picture-in-picture service")
    Q_PROPERTY(bool isStashed READ isStashed NOTIFY isStashedChanged)
    Q_PROPERTY(bool isOpen READ isOpen NOTIFY isOpenChanged)
    Q_PROPERTY(bool selfPlacement READ selfPlacement CONSTANT)

public:
    enum class ReturnDestination { mainApp, detachedWindow };
    Q_ENUM(ReturnDestination)

    struct Options
    {
        QQmlEngine *engine = nullptr;        // required: makes the window
        SharedVLCPlayer *player = nullptr;   // default: the shared one
        // The detached player window's controller: answers isOnScreen() and
        // takes the video with takeVideo() (invoked by name); may be null.
        QObject *detachedWindow = nullptr;
        SleepPreventer *sleepPreventer = nullptr;   // default: its own, session bus
        DisplayPowerMonitor *powerMonitor = nullptr; // default: its own
        QScreen *openingScreen = nullptr;    // default: the focus window's, else the primary
        int pauseCheckMs = 30000;
        int stashDelayMs = 500;
        int animationMs = 300;
        // -1: decide by platform (not on Wayland, which places windows itself).
        int selfPlacement = -1;
    };

    explicit PiPWindowController(Options options, QObject *parent = nullptr);
    ~PiPWindowController() override;

    static constexpr const char *sleepReason = "PiP video playback";

    // Opens the panel with the video; false when the window could not be made.
    bool showPiP();
    // The overlay's close: closes the window, which runs the closing steps.
    Q_INVOKABLE void closePiP();
    Q_INVOKABLE void stash();
    Q_INVOKABLE void unstash();
    Q_INVOKABLE void toggleStash();
    Q_INVOKABLE void toggleMute();
    // Play/pause from the overlay: a pause made here is the user's.
    Q_INVOKABLE void playPause();
    // A press on the panel: stands for it becoming key (brings it back when
    // tucked away) and starts a move.
    Q_INVOKABLE void pressed(QPointF globalPosition);
    Q_INVOKABLE void dragged(QPointF globalPosition);
    Q_INVOKABLE void released();
    // The corner grip: the panel's new size for a pointer at `globalPosition`
    // (16:9 kept, within the limits).
    Q_INVOKABLE void resizeDragged(QPointF globalPosition);
    // The panel moved to `frame` (also called by each drag step): snaps, then
    // decides whether to tuck away.
    void moved(const QRect &frame);

    bool isStashed() const { return m_isStashed; }
    bool isOpen() const { return m_isOpen; }
    bool selfPlacement() const { return m_selfPlacement; }
    bool isClosed() const { return m_closed; }
    ReturnDestination returnDestination() const { return m_returnDestination; }
    pip::Edge stashEdge() const { return m_stashEdge; }
    bool isStashPending() const;
    bool isPauseCheckRunning() const;
    QQuickWindow *window() const { return m_window.data(); }
    QQuickItem *videoHost() const;
    SleepPreventer *sleepPreventer() const { return m_sleep; }

signals:
    void isStashedChanged();
    void isOpenChanged();
    // The closing steps ran.
    void closed();

private:
    void windowClosed();
    void returnVideo();
    void preventDisplaySleep();
    void allowDisplaySleep();
    void pauseCheck();
    void handleSleep();
    void handleWake();
    void animateTo(const QRect &frame);
    void setFrame(const QRect &frame);
    QRect frame() const;
    // The available area of the screen the panel is on (the one it was
    // tucked away at while tucked).
    QRect panelScreenArea(QScreen **screen = nullptr) const;
    QList<QRect> screenGeometries() const;
    void makeSticky();

    Options m_options;
    QPointer<SharedVLCPlayer> m_player;
    QPointer<QObject> m_detached;
    QPointer<QQuickWindow> m_window;
    SleepPreventer *m_sleep = nullptr;
    DisplayPowerMonitor *m_monitor = nullptr;
    QTimer *m_pauseCheck = nullptr;
    QTimer *m_stashTimer = nullptr;
    QPropertyAnimation *m_animation = nullptr;
    ReturnDestination m_returnDestination = ReturnDestination::mainApp;
    bool m_isStashed = false;
    pip::Edge m_stashEdge = pip::Edge::Right;
    QPointer<QScreen> m_stashScreen;
    bool m_isOpen = false;
    bool m_closed = false;
    bool m_selfPlacement = true;
    bool m_dragging = false;
    // A pause for the displays' sleep is queued: checks leave the inhibit alone.
    bool m_sleepPausePending = false;
    QPointF m_dragStart;
    QPoint m_frameStart;
    QSize m_sizeStart;
};

// The app's picture-in-picture service: one controller per opening.
class PiPManager : public PictureInPicture
{
    Q_OBJECT
public:
    explicit PiPManager(QQmlEngine *engine, QObject *parent = nullptr);
    ~PiPManager() override;

    QObject *open() override;
    void close(QObject *controller) override;
    QObject *current() const override;

    // The detached player window's controller (isOnScreen(), takeVideo()).
    void setDetachedWindow(QObject *detached) { m_detached = detached; }
    // Timings and collaborators of the controllers made from now on.
    void setOptions(const PiPWindowController::Options &options) { m_options = options; }
    PiPWindowController::Options options() const { return m_options; }

private:
    PiPWindowController::Options m_options;
    QPointer<QObject> m_detached;
    QPointer<PiPWindowController> m_current;
};

} // namespace kalvane
