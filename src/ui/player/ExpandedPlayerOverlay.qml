import QtQuick
import Kalvane

// The player filling the main window: black, the video host (holding the
// video while arming or expanded; else transparent and without input), the
// subtitles, then the controls, whose close collapses. Made once and kept;
// hidden while not expanded.
Item {
    id: overlay
    objectName: "ExpandedPlayerOverlay"
    required property MainWindowModel mainModel

    Rectangle {
        anchors.fill: parent
        color: "black"
    }

    VideoHost {
        objectName: "expandedVideoHost"
        anchors.fill: parent
        place: "expanded"
        active: overlay.mainModel.isExpandedTransitioning
        opacity: active ? 1 : 0
        enabled: active
    }

    SubtitleView { bottomInset: controls.occupiedBottom }

    PlayerControlsOverlay {
        id: controls
        anchors.fill: parent
        // While the layer fades out after a collapse, clicks go to the panel.
        enabled: overlay.mainModel.isExpandedTransitioning
        hideDelay: 3.0
        mouseMoveThreshold: 5
        alwaysShowControls: false
        closeAction: function() { overlay.mainModel.collapsePlayer() }
    }

    // The next episode's offer, above the control bar.
    UpNextBanner {
        objectName: "expandedUpNext"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 140
        width: Math.min(parent.width - 40, 640)
        here: overlay.mainModel.isExpandedTransitioning
    }

    // Kept between expands: each expand starts the controls as a freshly
    // made layer would, with the bar up and no sheet open.
    onVisibleChanged: {
        if (visible) {
            controls.visibility.reveal()
        } else {
            controls.showOnlineSearch = false
            controls.showSubtitleSettings = false
        }
    }
}
