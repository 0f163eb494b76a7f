import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import Kalvane

// Export of the server list to a JSON file and import from one.
SettingsSection {
    id: section
    objectName: "serverSyncSection"
    property SettingsAlert alert
    property SettingsViewModel vm
    // This section's own export or import is under way (another open
    // settings screen leaves it alone).
    property bool exporting: false
    property bool importing: false
    title: "server.sync.title"
    icon: "arrow.up.arrow.down.circle"

    SettingsRow {
        objectName: "exportRow"
        icon: "square.and.arrow.up"
        title: "server.sync.export"
        value: "server.sync.export_desc"
        PillButton {
            objectName: "exportButton"
            text: Lang.revision, Lang.localized("server.sync.export_btn")
            enabled: ServerManager.serverCount > 0
            onClicked: {
                section.exporting = true
                ServerSync.exportServers()
                if (!ServerSync.showExporter)
                    section.exporting = false
            }
        }
    }
    Text {
        objectName: "exportWarning"
        Layout.fillWidth: true
        Layout.leftMargin: 28
        Layout.bottomMargin: 4
        // The file holds the passwords in clear.
        text: Lang.revision, ServerSync.exportWarning
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: 10
        color: Theme.warning
    }
    SettingsRow {
        objectName: "importRow"
        icon: "square.and.arrow.down"
        title: "server.sync.import"
        value: "server.sync.import_desc"
        PillButton {
            objectName: "importButton"
            tint: Theme.success
            text: Lang.revision, Lang.localized("server.sync.import_btn")
            onClicked: {
                section.importing = true
                ServerSync.showImporter = true
            }
        }
    }
    // The imported servers are checked after the result shows.
    ColumnLayout {
        objectName: "importProgress"
        visible: ServerSync.checkingImport
        Layout.fillWidth: true
        Layout.leftMargin: 28
        Layout.rightMargin: 12
        spacing: 4
        Text {
            objectName: "importProgressText"
            Layout.fillWidth: true
            text: Lang.revision, ServerSync.importProgressText
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.pixelSize: 11
            color: Theme.textSecondary
        }
        ProgressBar {
            Layout.fillWidth: true
            from: 0
            to: 1
            value: ServerSync.importProgress
        }
    }

    Connections {
        target: ServerSync
        function onShowExporterChanged() {
            if (section.exporting && ServerSync.showExporter) {
                exportDialog.selectedFile = exportDialog.currentFolder + "/" + ServerSync.defaultExportFileName
                exportDialog.open()
            }
        }
        function onShowImporterChanged() {
            if (section.importing && ServerSync.showImporter)
                importDialog.open()
        }
        function onShowResultAlertChanged() {
            if (!section.importing || !ServerSync.showResultAlert)
                return
            section.importing = false
            section.alert.inform(Lang.localized("server.sync.import_result"), ServerSync.resultMessage)
            ServerSync.showResultAlert = false
        }
    }

    DialogFocusReturn { dialog: exportDialog }
    DialogFocusReturn { dialog: importDialog }
    FileDialog {
        id: exportDialog
        objectName: "exportDialog"
        title: Lang.revision, Lang.localized("server.sync.export")
        fileMode: FileDialog.SaveFile
        defaultSuffix: "json"
        nameFilters: ["JSON (*.json)"]
        currentFolder: section.vm ? section.vm.exportFolder : ""
        acceptLabel: Lang.revision, Lang.localized("general.save")
        rejectLabel: Lang.revision, Lang.localized("general.cancel")
        onVisibleChanged: if (visible) Qt.callLater(() => { DialogLook.settle(parentWindow, Theme.surfaceRaised); DialogLook.takeKeyboard(parentWindow) })
        onAccepted: {
            const error = ServerSync.writeExport(selectedFile)
            section.exporting = false
            ServerSync.showExporter = false
            if (error.length > 0)
                section.alert.inform(Lang.localized("server.sync.export"), error)
        }
        onRejected: {
            section.exporting = false
            ServerSync.showExporter = false
        }
    }
    FileDialog {
        id: importDialog
        objectName: "importDialog"
        title: Lang.revision, Lang.localized("server.sync.import")
        fileMode: FileDialog.OpenFile
        nameFilters: ["JSON (*.json)"]
        currentFolder: section.vm ? section.vm.exportFolder : ""
        acceptLabel: Lang.revision, Lang.localized("general.open")
        rejectLabel: Lang.revision, Lang.localized("general.cancel")
        onVisibleChanged: if (visible) Qt.callLater(() => { DialogLook.settle(parentWindow, Theme.surfaceRaised); DialogLook.takeKeyboard(parentWindow) })
        onAccepted: {
            ServerSync.showImporter = false
            ServerSync.importServers(selectedFile)
        }
        onRejected: {
            section.importing = false
            ServerSync.showImporter = false
        }
    }
}
