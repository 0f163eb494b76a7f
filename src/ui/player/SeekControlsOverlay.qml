import QtQuick
import Kalvane

// Scrub bar with its time bubble; the bar drops below the bubble while the
// user drags.
Item {
    id: root
    objectName: "SeekControlsOverlay"
    property real scrubPosition: 0
    property bool isScrubbing: false
    property PlayerControlsModel controls
    // The timeline's length (ms) and the played fraction of it.
    property real lengthMs: VLCPlayer.duration
    property real progress: VLCPlayer.position
    height: 44

    TimeBubble {
        width: root.width
        opacity: root.isScrubbing ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 150 } }
        position: root.scrubPosition
        time: ControlsLogic.timeString(root.scrubPosition, root.lengthMs)
    }

    SeekSlider {
        id: slider
        width: root.width
        progress: root.progress
        y: root.isScrubbing ? 28 : 0
        Behavior on y { NumberAnimation { duration: 150; easing.type: Easing.OutQuad } }
        onScrubbed: (fraction) => {
            root.isScrubbing = true
            root.scrubPosition = fraction
        }
        onCommit: (fraction) => {
            if (root.controls)
                root.controls.scrubTo(fraction)
            else
                VLCPlayer.seekToPosition(fraction)
            root.isScrubbing = false
        }
    }
}
