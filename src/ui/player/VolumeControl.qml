import QtQuick
import QtQuick.Controls
import Kalvane

// Mute button whose speaker follows the volume, and a small slider (0–100).
Row {
    id: root
    objectName: "VolumeControl"
    property PlayerControlsModel controls
    spacing: 8

    AbstractButton {
        id: mute
        objectName: "muteButton"
        width: 28
        height: 28
        anchors.verticalCenter: parent.verticalCenter
        focusPolicy: Qt.NoFocus
        Accessible.name: Lang.revision, Lang.localized(VLCPlayer.isMuted ? "player.unmute" : "player.mute")
        contentItem: Item {
            TintedIcon {
                objectName: "volumeSymbol"
                anchors.centerIn: parent
                property string symbolName: ControlsLogic.volumeSymbol(VLCPlayer.volume, VLCPlayer.isMuted)
                symbol: symbolName
                size: 14
                color: "white"
            }
        }
        onClicked: if (root.controls) root.controls.toggleMute()
    }

    Slider {
        id: slider
        objectName: "volumeSlider"
        width: 80
        anchors.verticalCenter: parent.verticalCenter
        from: 0
        to: 1
        focusPolicy: Qt.NoFocus
        value: ControlsLogic.volumeSliderValue(VLCPlayer.volume)
        Accessible.name: Lang.revision, Lang.localized("player.volume")
        onMoved: if (root.controls) root.controls.setVolumeFromSlider(value)
        background: Rectangle {
            x: slider.leftPadding
            y: slider.topPadding + slider.availableHeight / 2 - height / 2
            width: slider.availableWidth
            height: 3
            radius: 1.5
            color: Qt.rgba(1, 1, 1, 0.25)
            Rectangle { width: slider.visualPosition * parent.width; height: parent.height; radius: 1.5; color: "white" }
        }
        handle: Rectangle {
            x: slider.leftPadding + slider.visualPosition * (slider.availableWidth - width)
            y: slider.topPadding + slider.availableHeight / 2 - height / 2
            width: 12
            height: 12
            radius: 6
            color: "white"
        }
    }
}
