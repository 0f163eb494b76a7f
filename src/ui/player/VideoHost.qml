import QtQuick
import QtMultimedia
import Kalvane

// A place that can show the one video. While `active` it takes the video when
// it appears; call takeVideo() to take it again. Hosts that do not hold the
// video are black. Controls placed above it stay above the picture.
Rectangle {
    id: root

    property bool active: true
    property alias fillMode: output.fillMode
    readonly property bool showing: link.showing

    function takeVideo() { link.attach() }
    function releaseVideo() { link.detach() }

    color: "black"

    VideoOutput {
        id: output
        anchors.fill: parent
        fillMode: VideoOutput.PreserveAspectFit
    }

    VideoHostLink {
        id: link
        active: root.active
        videoSink: output.videoSink
    }

    Component.onDestruction: link.detach()
}
