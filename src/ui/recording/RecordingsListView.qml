import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kalvane

// The recording files of the recordings folder, newest first: play, show in
// the file manager, delete; the header opens the folder. Closes with its
// close button or Escape.
Item {
    id: sheet
    implicitWidth: 500
    implicitHeight: 400
    signal closeRequested()
    property RecordingsListModel model: RecordingsListModel {}

    Component.onCompleted: { model.load(); forceActiveFocus() }
    Keys.onEscapePressed: closeRequested()

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 16
            spacing: 10
            Text {
                Layout.fillWidth: true
                text: Lang.revision, Lang.localized("rec.recordings_title")
                textFormat: Text.PlainText
                color: Theme.text
                font.pixelSize: 16
                font.weight: Font.DemiBold
            }
            RecordingButton {
                objectName: "openFolderButton"
                symbol: "folder"
                text: Lang.revision, Lang.localized("rec.open_folder")
                onClicked: sheet.model.openFolder()
            }
            RecordingButton {
                objectName: "closeButton"
                symbol: "xmark"
                accessibleName: Lang.revision, Lang.localized("rec.close")
                onClicked: sheet.closeRequested()
            }
        }
        Rectangle { Layout.fillWidth: true; height: 1; color: ScreenPalette.hairline(Theme.dark, 0.12) }

        ColumnLayout {
            objectName: "emptyState"
            visible: sheet.model.isEmpty
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 12
            Item { Layout.fillHeight: true; Layout.fillWidth: true }
            TintedIcon { Layout.alignment: Qt.AlignHCenter; symbol: "film.stack"; size: 48; color: Theme.textSecondary }
            Text {
                Layout.alignment: Qt.AlignHCenter
                text: Lang.revision, Lang.localized("rec.no_recordings")
                textFormat: Text.PlainText
                color: Theme.textSecondary
                font.pixelSize: 15
                font.weight: Font.DemiBold
            }
            Text {
                Layout.alignment: Qt.AlignHCenter
                text: Lang.revision, Lang.localized("rec.no_recordings_sub")
                textFormat: Text.PlainText
                color: Theme.textSecondary
                font.pixelSize: 11
            }
            Item { Layout.fillHeight: true; Layout.fillWidth: true }
        }

        ListView {
            id: list
            objectName: "recordingsList"
            visible: !sheet.model.isEmpty
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: sheet.model
            delegate: RecordingRow {
                width: ListView.view.width
                onPlay: sheet.model.play(index)
                onReveal: sheet.model.reveal(index)
                onRemove: sheet.model.remove(index)
            }
        }
    }
}
