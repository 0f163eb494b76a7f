import QtQml
import QtQuick
import QtQuick.Controls
import Kalvane

// The audio tracks of what plays, the current one ticked.
Item {
    id: root
    objectName: "AudioMenuButton"
    // Its menu is up: the bar that hosts it stays.
    readonly property bool menuOpen: menu.visible
    property PlayerControlsModel controls
    readonly property var viewModel: controls ? controls.viewModel : null
    readonly property var tracks: viewModel ? viewModel.audioTracks : []
    implicitWidth: 44
    implicitHeight: 44

    AbstractButton {
        id: face
        objectName: "audioFace"
        anchors.centerIn: parent
        width: 36
        height: 36
        // Tab reaches it; Return or Space opens the menu on the current track.
        focusPolicy: Qt.TabFocus
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()
        FocusRing { radius: 11 }
        Accessible.name: Lang.revision, Lang.localized("player.audio")
        background: Rectangle { radius: 8; color: Qt.rgba(1, 1, 1, 0.2) }
        contentItem: Item {
            TintedIcon { anchors.centerIn: parent; symbol: "speaker.wave.2.bubble"; size: 16; color: "white" }
        }
        onClicked: {
            menu.byKeys = face.visualFocus
            menu.openFrom(face)
            if (root.controls)
                root.controls.menuButtonClicked()
        }
    }

    ControlsMenu {
        id: menu
        objectName: "audioMenu"
        property bool byKeys: false
        // Opened from the keyboard, the arrows start on the current track.
        onOpened: {
            if (!byKeys)
                return
            for (let i = 0; i < count; ++i) {
                const entry = itemAt(i)
                if (entry && entry.checkmark && entry.enabled)
                    currentIndex = i
            }
        }
        FocusReturn { popup: menu }
        ControlsMenuItem {
            objectName: "enableAudio"
            text: Lang.revision, Lang.localized("player.enable_audio")
            checkmark: true
            enabled: false
        }
        MenuSeparator {}
    }

    Instantiator {
        model: root.tracks
        delegate: ControlsMenuItem {
            required property var modelData
            objectName: "audioTrack_" + modelData.id
            text: modelData.language + " - " + modelData.name
            checkmark: root.viewModel !== null && modelData.id === root.viewModel.currentAudioTrackIndex
            // Chosen once the menu has gone: the choice remakes these entries.
            onTriggered: {
                const id = modelData.id
                menu.whenClosed(() => { if (root.controls) root.controls.chooseAudioTrack(id) })
            }
        }
        onObjectAdded: (index, object) => menu.insertItem(2 + index, object)
        onObjectRemoved: (index, object) => menu.removeItem(object)
    }
}
