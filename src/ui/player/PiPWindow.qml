import QtQuick
import QtQuick.Window
import Kalvane

// The floating picture-in-picture panel: the video, hover controls, a move
// by dragging anywhere and a corner grip. Its controller (C++) places,
// snaps and tucks it away and runs the closing steps.
Window {
    id: window
    objectName: "PiPWindow"
    required property PiPWindowController controller

    width: 320
    height: 180
    color: "black"
    title: ""

    VideoHost {
        id: host
        objectName: "pipHost"
        anchors.fill: parent
        place: "pip"
    }

    // Press and drag move the panel (a press on a tucked panel brings it back).
    MouseArea {
        id: mover
        objectName: "pipMover"
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton
        onPressed: (mouse) => window.controller.pressed(mapToGlobal(mouse.x, mouse.y))
        onPositionChanged: (mouse) => {
            if (pressed)
                window.controller.dragged(mapToGlobal(mouse.x, mouse.y))
        }
        onReleased: window.controller.released()
        onCanceled: window.controller.released()
    }

    PiPOverlayView {
        id: overlay
        objectName: "pipOverlay"
        anchors.fill: parent
        isStashed: window.controller.isStashed
        onCloseRequested: window.controller.closePiP()
        onMuteRequested: window.controller.toggleMute()
        onStashRequested: window.controller.toggleStash()
        onPlayPauseRequested: window.controller.playPause()
    }

    // Corner grip: resizes keeping 16:9.
    MouseArea {
        objectName: "pipGrip"
        width: 18
        height: 18
        anchors { right: parent.right; bottom: parent.bottom }
        cursorShape: Qt.SizeFDiagCursor
        onPositionChanged: (mouse) => {
            if (pressed)
                window.controller.resizeDragged(mapToGlobal(mouse.x, mouse.y))
        }
    }
}
