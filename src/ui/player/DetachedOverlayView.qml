import QtQuick
import Kalvane

// What lies over the video in the detached window: the subtitles, then the
// controls (no close button: the window's own close does that).
Item {
    id: root
    objectName: "detachedOverlayView"

    SubtitleView { bottomInset: controls.occupiedBottom }

    PlayerControlsOverlay {
        id: controls
        anchors.fill: parent
        hideDelay: 3.0
        mouseMoveThreshold: 5
        alwaysShowControls: false
        closeAction: null
    }

    // The next episode's offer, above the control bar.
    UpNextBanner {
        objectName: "detachedUpNext"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 140
        width: Math.min(parent.width - 40, 640)
    }
}
