import QtQuick
import Kalvane

// Hover controls of the picture-in-picture panel: tuck away, the channel
// name and close on top; mute and play/pause centred at the bottom. Nothing
// shows until the pointer is over the panel.
Item {
    id: root
    objectName: "PiPOverlayView"

    property bool isStashed: false
    readonly property bool isHovered: hover.hovered
    readonly property string channelName: controls.viewModel ? controls.viewModel.currentChannelName : ""

    signal closeRequested()
    signal muteRequested()
    signal stashRequested()
    signal playPauseRequested()

    PlayerControlsModel { id: controls }

    HoverHandler { id: hover }

    RecordingBadge {
        objectName: "pipRecordingBadge"
        anchors { bottom: parent.bottom; right: parent.right; margins: 8 }
    }

    Item {
        id: controlsLayer
        anchors.fill: parent
        opacity: root.isHovered ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 150; easing.type: Easing.InOutQuad } }

        Row {
            id: topRow
            anchors { left: parent.left; right: parent.right; top: parent.top; margins: 8 }
            spacing: 6

            PiPIconButton {
                id: stashButton
                objectName: "pipStash"
                symbol: "arrow.left.to.line"
                iconSize: 13
                onClicked: root.stashRequested()
            }
            Item {
                width: topRow.width - stashButton.width - closeButton.width - 2 * topRow.spacing
                height: stashButton.height
                Rectangle {
                    objectName: "pipChannelPill"
                    anchors.centerIn: parent
                    width: Math.min(parent.width, nameText.implicitWidth + 12)
                    height: nameText.implicitHeight + 6
                    radius: 4
                    color: Qt.rgba(0, 0, 0, 0.6)
                    Text {
                        id: nameText
                        objectName: "pipChannelName"
                        anchors.centerIn: parent
                        width: Math.min(implicitWidth, parent.parent.width - 12)
                        text: root.channelName
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        color: "white"
                        font.pixelSize: 10
                        font.weight: Font.Medium
                    }
                }
            }
            PiPIconButton {
                id: closeButton
                objectName: "pipClose"
                symbol: "xmark"
                iconSize: 13
                onClicked: root.closeRequested()
            }
        }

        Row {
            anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: 8 }
            spacing: 12
            PiPIconButton {
                objectName: "pipMute"
                anchors.verticalCenter: parent.verticalCenter
                symbol: VLCPlayer.isMuted ? "speaker.slash.fill" : "speaker.wave.2.fill"
                tint: VLCPlayer.isMuted ? "#FF453A" : "white"
                iconSize: 13
                onClicked: root.muteRequested()
            }
            PiPIconButton {
                objectName: "pipPlayPause"
                anchors.verticalCenter: parent.verticalCenter
                symbol: VLCPlayer.isPlaying ? "pause.fill" : "play.fill"
                iconSize: 18
                onClicked: root.playPauseRequested()
            }
        }
    }
}
