import QtQuick
import QtQuick.Dialogs
import Kalvane

// The subtitle file dialog: opens when the subtitle manager asks for it and
// hands the chosen file to the manager.
Item {
    id: panel
    property var subtitleManager: Subtitles

    DialogFocusReturn { dialog: dialog }
    FileDialog {
        id: dialog
        objectName: "subtitleFileDialog"
        title: (Lang.revision, Lang.localized("subtitle.select_file"))
        fileMode: FileDialog.OpenFile
        // The user's files, not wherever the app was started from.
        currentFolder: App.homeFolder()
        nameFilters: [(Lang.revision, Lang.localized("player.subtitles")) + " (*.srt *.vtt *.ass *.ssa *.sub)"]
        acceptLabel: (Lang.revision, Lang.localized("general.open"))
        rejectLabel: (Lang.revision, Lang.localized("general.cancel"))
        onVisibleChanged: if (visible) Qt.callLater(() => { DialogLook.settle(parentWindow, Theme.surfaceRaised); DialogLook.takeKeyboard(parentWindow) })
        onAccepted: panel.subtitleManager.loadSubtitleFile(selectedFile)
    }
    Connections {
        target: panel.subtitleManager
        function onFilePanelRequested() { dialog.open() }
    }
}
