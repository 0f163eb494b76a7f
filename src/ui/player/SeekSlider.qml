import QtQuick
import Kalvane

// The scrub bar: a thin track with the progress, a knob while dragging.
// Dragging moves only the drawing; the seek happens once, on release. The
// pointer area is 44 px tall from the bar's top.
Item {
    id: root
    objectName: "SeekSlider"
    property real value: 0
    property bool isScrubbing: false
    property real dragValue: 0
    // The played fraction shown while not dragging.
    property real progress: VLCPlayer.position
    readonly property real displayValue: isScrubbing ? dragValue : progress
    signal commit(real fraction)
    signal scrubbed(real fraction)

    height: 4
    property real barHeight: isScrubbing ? 6 : 3
    Behavior on barHeight { NumberAnimation { duration: 100; easing.type: Easing.OutQuad } }

    Rectangle {
        width: root.width
        height: root.barHeight
        radius: height / 2
        color: Qt.rgba(1, 1, 1, 0.25)
    }
    Rectangle {
        objectName: "seekProgress"
        width: Math.max(0, Math.min(1, root.displayValue)) * root.width
        height: root.barHeight
        radius: height / 2
        color: "white"
    }
    Rectangle {
        visible: root.isScrubbing
        width: 14
        height: 14
        radius: 7
        color: "white"
        x: root.width * root.displayValue - 7
        y: 3 - 7
    }

    MouseArea {
        objectName: "seekArea"
        x: 0
        y: 0
        width: root.width
        height: 44
        function fraction(mx) { return Math.max(0, Math.min(1, mx / Math.max(1, root.width))) }
        onPressed: (mouse) => {
            root.isScrubbing = true
            root.dragValue = fraction(mouse.x)
            root.scrubbed(root.dragValue)
        }
        onPositionChanged: (mouse) => {
            root.isScrubbing = true
            root.dragValue = fraction(mouse.x)
            root.scrubbed(root.dragValue)
        }
        onReleased: (mouse) => {
            root.commit(fraction(mouse.x))
            root.isScrubbing = false
        }
        onCanceled: root.isScrubbing = false
    }
}
