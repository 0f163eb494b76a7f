import QtQuick
import QtQuick.Controls
import Kalvane

// The main window's parts that its first frames do without: the question
// before quitting while something records, the settings window, the one
// subtitle file dialog and the settings shortcut.
Item {
    id: parts
    readonly property bool isRecording: recordingQuit.isRecording
    function askBeforeQuitting() { quitDialog.open() }

    RecordingIndicatorModel { id: recordingQuit }
    Dialog {
        id: quitDialog
        objectName: "quitWhileRecordingDialog"
        anchors.centerIn: Overlay.overlay
        modal: true
        width: Math.min(420, (parts.Window.width || 460) - 40)
        title: Lang.revision, Lang.localized("rec.quit_title")
        Text {
            width: quitDialog.availableWidth
            text: Lang.revision, recordingQuit.quitQuestion
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.text
        }
        footer: DialogButtonBox {
            Button {
                objectName: "quitKeepRecording"
                text: Lang.revision, Lang.localized("rec.quit_cancel")
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
                onClicked: quitDialog.close()
            }
            Button {
                objectName: "quitStopAndQuit"
                text: Lang.revision, Lang.localized("rec.quit_confirm")
                DialogButtonBox.buttonRole: DialogButtonBox.DestructiveRole
                onClicked: {
                    quitDialog.close()
                    if (parts.Window.window)
                        parts.Window.window.quitConfirmed = true
                    recordingQuit.stopAllAndQuit()
                }
            }
        }
    }

    SettingsWindow { id: settingsWindow }

    // The one subtitle file dialog: the controls of every player place ask
    // the subtitle manager for it.
    SubtitleFilePanel { objectName: "subtitleFilePanel" }

    // From any window of the app, whichever of them the desktop last
    // activated; the settings window comes to the front with the keyboard.
    Shortcut {
        objectName: "settingsShortcut"
        sequences: [StandardKey.Preferences, "Ctrl+,"]
        context: Qt.ApplicationShortcut
        onActivated: settingsWindow.present()
    }
}
