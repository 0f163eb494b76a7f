import QtQuick
import Qt5Compat.GraphicalEffects
import Kalvane

// Behind the shelf: a dark, heavily blurred, slowly drifting copy of the
// focused channel's logo between darkening gradients.
Item {
    id: background
    objectName: "ambientBackground"
    property string channelId
    property url logo
    property real zoomPhase: 1.0
    property real offsetPhase: 0

    Rectangle { anchors.fill: parent; color: Qt.rgba(0, 0, 0, 0.85) }

    // A fresh image per focused channel.
    Repeater {
        model: background.channelId.length > 0 && background.logo.toString().length > 0 ? [background.channelId] : []
        delegate: Item {
            id: layer
            anchors.fill: parent
            clip: true
            opacity: 0
            Component.onCompleted: opacity = 1
            Behavior on opacity { NumberAnimation { duration: 600; easing.type: Easing.InOutQuad } }
            // Drawn at a quarter of the size and scaled up: a blur this wide
            // keeps no detail the full size would show, and the picture, its
            // texture and the blur's passes take a sixteenth of the memory.
            Item {
                id: reduced
                readonly property real factor: 4
                width: layer.width / factor
                height: layer.height / factor
                anchors.centerIn: parent
                opacity: image.phase === ImageLoader.Success ? 0.35 : 0
                scale: factor * (1.3 + background.zoomPhase * 0.1)
                transform: Translate { x: background.offsetPhase; y: background.offsetPhase / 2 }
                CachedAsyncImage {
                    id: image
                    objectName: "ambientImage"
                    anchors.fill: parent
                    url: background.logo
                    fillMode: ImageLoader.Crop
                    visible: false
                }
                FastBlur {
                    anchors.fill: parent
                    source: image
                    // The blur mixes its halving passes by the square root
                    // of the radius, a sixth of the way per halving: this
                    // radius mixes the passes that 64 mixes at full size.
                    radius: 64 * Math.pow(1 - Math.log2(reduced.factor) / 6, 2)
                }
            }
        }
    }
    SequentialAnimation on zoomPhase {
        running: background.visible && background.logo.toString().length > 0
        loops: Animation.Infinite
        NumberAnimation { from: 1.0; to: 1.2; duration: 20000 }
        NumberAnimation { from: 1.2; to: 1.0; duration: 20000 }
    }
    SequentialAnimation on offsetPhase {
        running: background.visible && background.logo.toString().length > 0
        loops: Animation.Infinite
        NumberAnimation { from: 0; to: 1; duration: 20000 }
        NumberAnimation { from: 1; to: 0; duration: 20000 }
    }

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0; color: Qt.rgba(0, 0, 0, 0.5) }
            GradientStop { position: 0.333; color: "transparent" }
            GradientStop { position: 0.667; color: "transparent" }
            GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.7) }
        }
    }
}
