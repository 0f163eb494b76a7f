import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Window
import Kalvane

// The settings window (Ctrl+,): a fresh settings screen each time it is
// shown, closed when the screen asks. A reset is confirmed after closing.
Window {
    id: window
    objectName: "settingsWindow"
    width: 720
    height: 760
    minimumWidth: 560
    minimumHeight: 480
    title: Lang.revision, Lang.localized("settings.title")
    color: Theme.background
    readonly property Item view: loader.item

    Loader {
        id: loader
        objectName: "settingsLoader"
        anchors.fill: parent
        active: window.visible
        sourceComponent: SettingsView {
            onCloseRequested: window.close()
            onResetDone: resetNotice.show()
        }
    }

    // The reset's confirmation, shown once the settings window has closed.
    Window {
        id: resetNotice
        objectName: "settingsResetNotice"
        transientParent: null
        flags: Qt.Dialog
        modality: Qt.ApplicationModal
        width: 380
        height: noticeColumn.implicitHeight + 40
        title: Lang.revision, Lang.localized("settings.reset_title")
        color: Theme.surface

        ColumnLayout {
            id: noticeColumn
            anchors { fill: parent; margins: 20 }
            spacing: 12
            Text {
                text: Lang.revision, Lang.localized("settings.reset_title")
                textFormat: Text.PlainText
                font.pixelSize: 15
                font.bold: true
                color: Theme.text
                Layout.fillWidth: true
            }
            Text {
                text: Lang.revision, Lang.localized("settings.reset_message")
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: 13
                color: Theme.textSecondary
                Layout.fillWidth: true
            }
            Button {
                objectName: "settingsResetOk"
                Layout.alignment: Qt.AlignRight
                text: Lang.revision, Lang.localized("general.ok")
                onClicked: resetNotice.close()
            }
        }
    }
}
