import QtQuick
import QtMultimedia
import Kalvane

// A place that can show the one video. The host decides once it is complete:
// while `active` it takes the video when it appears, when it turns active and
// on takeVideo(); an inactive host never takes it. A hidden or destroyed host
// lets go, and the video returns to the most recent active host still there.
// Hosts that do not hold the video are black. `place` names where the video
// is ("panel", "expanded", "detached", "pip") for VLCPlayer.videoPlace.
Rectangle {
    id: root

    property bool active: true
    property string place: ""
    property alias fillMode: output.fillMode
    readonly property bool showing: link.showing

    function takeVideo() { link.attach() }
    function releaseVideo() { link.detach() }

    color: "black"

    // The output stays in this window when the host goes; the next host
    // made here takes it over instead of building a new one.
    VideoOutputSlot {
        id: output
        objectName: "videoOutputSlot"
        anchors.fill: parent
        fillMode: VideoOutput.PreserveAspectFit
    }

    VideoHostLink {
        id: link
        active: root.active
        shown: root.visible
        place: root.place
        videoSink: output.videoSink
    }

    Component.onDestruction: link.detach()
}
