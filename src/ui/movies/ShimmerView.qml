import QtQuick

// The loading placeholder of a grid card: a grey area with a bright band
// sweeping from left to right every 1.2 s.
Item {
    id: shimmer
    property real phase: -1
    // Tests: stop the sweep.
    property bool running: true

    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0.5, 0.5, 0.5, 0.2)
    }
    Rectangle {
        objectName: "shimmerBand"
        width: 2 * shimmer.width
        height: shimmer.height
        x: shimmer.width * shimmer.phase - (width - shimmer.width) / 2
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0.0; color: Qt.rgba(1, 1, 1, 0) }
            GradientStop { position: 0.5; color: Qt.rgba(1, 1, 1, 0.12) }
            GradientStop { position: 1.0; color: Qt.rgba(1, 1, 1, 0) }
        }
    }
    NumberAnimation on phase {
        from: -1
        to: 1.5
        duration: 1200
        loops: Animation.Infinite
        running: shimmer.running && shimmer.visible
    }
}
