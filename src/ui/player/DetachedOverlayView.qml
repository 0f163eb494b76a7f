import QtQuick
import Kalvane

// What lies over the video in the detached window: the subtitles, then the
// controls (no close button: the window's own close does that).
Item {
    id: root
    objectName: "detachedOverlayView"

    SubtitleView {}

    PlayerControlsOverlay {
        anchors.fill: parent
        hideDelay: 3.0
        mouseMoveThreshold: 5
        alwaysShowControls: false
        closeAction: null
    }
}
