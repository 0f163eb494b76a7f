import QtQuick
import QtMultimedia
import Kalvane

// A channel's preview, muted and looping, inside the focused shelf card.
// Made when the card is focused and gone (stopped) when it is not; what the
// media backend cannot play leaves nothing drawn over the logo.
Item {
    id: preview
    objectName: "previewVideo"
    required property url url
    property bool isReady: false
    readonly property alias player: mediaPlayer
    readonly property alias audio: audioOut

    AudioOutput {
        id: audioOut
        muted: true
        volume: 0
    }
    MediaPlayer {
        id: mediaPlayer
        objectName: "previewPlayer"
        loops: MediaPlayer.Infinite
        audioOutput: audioOut
        videoOutput: output
    }
    VideoOutput {
        id: output
        anchors.fill: parent
        fillMode: VideoOutput.PreserveAspectCrop
        opacity: preview.isReady ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 250; easing.type: Easing.InOutQuad } }
    }
    Timer {
        id: readyMark
        interval: LiveTimings.previewReadyMs
        onTriggered: preview.isReady = true
    }
    // The sound is off before there is anything to play.
    Component.onCompleted: {
        mediaPlayer.source = preview.url
        mediaPlayer.play()
        readyMark.start()
    }
    Component.onDestruction: mediaPlayer.stop()
}
