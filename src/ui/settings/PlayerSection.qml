import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import Kalvane

// Which player plays, the external program, and the values of the
// settings record (saved by the screen's save).
SettingsSection {
    id: section
    objectName: "playerSection"
    property SettingsViewModel vm
    property SettingsAlert alert
    title: "player.title"
    icon: "play.circle"

    SettingsRow {
        objectName: "playerModeRow"
        icon: section.vm.playerModeSymbol(section.vm.playerMode)
        title: "player.mode"
        value: section.vm.playerModeKey(section.vm.playerMode)
        SettingsPicker {
            objectName: "playerModePicker"
            width: 180
            model: (Lang.revision, section.vm.playerModes.map(m => Lang.localized(section.vm.playerModeKey(m))))
            selectedIndex: section.vm.playerModes.indexOf(section.vm.playerMode)
            // A pick the player drops leaves the shown mode as it was.
            onPicked: index => section.vm.pickPlayerMode(section.vm.playerModes[index])
        }
    }
    SettingsRow {
        objectName: "externalPlayerRow"
        visible: section.vm.playerMode === "External VLC"
        icon: "externaldrive"
        title: "player.external"
        value: section.vm.externalPlayerName.length > 0 ? section.vm.externalPlayerName : "player.not_set"
        Row {
            spacing: 8
            Button {
                objectName: "browsePlayerButton"
                text: Lang.revision, Lang.localized("player.browse")
                onClicked: playerDialog.open()
            }
            Button {
                objectName: "testPlayerButton"
                visible: section.vm.externalPlayerPath.length > 0
                text: Lang.revision, Lang.localized("player.test")
                palette.buttonText: Theme.success
                onClicked: section.alert.inform(Lang.localized("player.test"), section.vm.testExternalPlayer())
            }
        }
    }
    SettingsRow {
        objectName: "fallbackRow"
        visible: section.vm.playerMode === "Auto"
        icon: "arrow.triangle.2.circlepath"
        title: "player.fallback"
        value: "player.fallback_desc"
        ToggleSwitch {
            checked: section.vm.fallbackToLibVLC
            onToggled: section.vm.fallbackToLibVLC = checked
        }
    }
    SettingsRow {
        objectName: "preferVlcRow"
        visible: section.vm.playerMode === "Auto"
        icon: "antenna.radiowaves.left.and.right"
        title: "player.prefer_vlc"
        value: "player.prefer_desc"
        ToggleSwitch {
            checked: section.vm.preferVLCForTS
            onToggled: section.vm.preferVLCForTS = checked
        }
    }
    SettingsRow {
        objectName: "bufferRow"
        icon: "speedometer"
        title: "player.buffer"
        value: section.vm.bufferSize + "s"
        Row {
            Slider {
                objectName: "bufferSlider"
                width: 150
                from: 1
                to: 30
                stepSize: 1
                snapMode: Slider.SnapAlways
                value: section.vm.bufferSize
                onMoved: section.vm.bufferSize = Math.round(value)
            }
            Text {
                width: 40
                anchors.verticalCenter: parent.verticalCenter
                horizontalAlignment: Text.AlignRight
                text: section.vm.bufferSize + "s"
                font.pixelSize: 11
                color: Theme.text
            }
        }
    }
    SettingsRow {
        objectName: "hardwareRow"
        icon: "cpu"
        title: "player.hardware"
        ToggleSwitch {
            checked: section.vm.hardwareAcceleration
            onToggled: section.vm.hardwareAcceleration = checked
        }
    }

    DialogFocusReturn { dialog: playerDialog }
    FileDialog {
        id: playerDialog
        objectName: "playerDialog"
        title: Lang.revision, Lang.localized("player.select_player")
        fileMode: FileDialog.OpenFile
        currentFolder: section.vm.externalPlayerStartFolder.toString().length > 0
                       ? section.vm.externalPlayerStartFolder : App.homeFolder()
        acceptLabel: Lang.revision, Lang.localized("general.choose")
        rejectLabel: Lang.revision, Lang.localized("general.cancel")
        onVisibleChanged: if (visible) Qt.callLater(() => { DialogLook.settle(parentWindow, Theme.surfaceRaised); DialogLook.takeKeyboard(parentWindow) })
        onAccepted: section.vm.selectExternalPlayer(selectedFile)
    }
}
