import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kalvane

// The recording section of the settings window: the instant recording with
// a stop button, the real recordings folder with an open button, the number
// of upcoming schedules with a manage button (sets `showScheduledRecordings`)
// and the background recordings running now.
SettingsSection {
    id: section
    property bool showScheduledRecordings: false
    property ScheduledRecordingsListModel scheduledModel: ScheduledRecordingsListModel {}
    property RecordingMenuModel menuModel: RecordingMenuModel {}

    title: Lang.revision, Lang.localized("recording.section.title")
    icon: "record.circle"

    SettingsRow {
        objectName: "instantRow"
        icon: section.menuModel.isRecording ? "stop.circle.fill" : "record.circle"
        title: Lang.revision, Lang.localized("recording.instant")
        value: Lang.revision, section.menuModel.isRecording
               ? Lang.format("recording.instant.active", [section.menuModel.durationText])
               : Lang.localized("recording.instant.idle")
        RecordingButton {
            visible: section.menuModel.isRecording
            text: Lang.revision, Lang.localized("recording.stop")
            tint: ScreenPalette.red
            onClicked: section.menuModel.toggleRecording()
        }
    }
    SettingsRow {
        objectName: "folderRow"
        icon: "folder"
        title: Lang.revision, Lang.localized("recording.folder")
        value: section.menuModel.folderText
        RecordingButton {
            objectName: "openRecordingsFolderButton"
            text: Lang.revision, Lang.localized("recording.folder.open")
            onClicked: section.menuModel.openRecordingsFolder()
        }
    }
    Rectangle { Layout.fillWidth: true; height: 1; color: Qt.rgba(1, 1, 1, 0.1) }
    SettingsRow {
        objectName: "scheduledRow"
        icon: "calendar.badge.clock"
        title: Lang.revision, Lang.localized("recording.scheduled")
        value: Lang.revision, section.menuModel.upcomingCount > 0
               ? Lang.formatCount("recording.scheduled.count", section.menuModel.upcomingCount)
               : Lang.localized("recording.scheduled.none")
        RecordingButton {
            objectName: "manageScheduledButton"
            prominent: true
            text: Lang.revision, Lang.localized("recording.scheduled.manage")
            onClicked: section.showScheduledRecordings = true
        }
    }
    ColumnLayout {
        objectName: "activeSessions"
        visible: section.scheduledModel.activeCount > 0
        Layout.fillWidth: true
        Layout.topMargin: 4
        spacing: 6
        Text {
            text: Lang.revision, Lang.localized("recording.active_sessions")
            textFormat: Text.PlainText
            color: "grey"
            font.pixelSize: 11
        }
        Repeater {
            model: section.scheduledModel.activeSessions
            delegate: RowLayout {
                required property var modelData
                Layout.fillWidth: true
                Layout.topMargin: 2
                Layout.bottomMargin: 2
                spacing: 8
                Rectangle { width: 8; height: 8; radius: 4; color: ScreenPalette.red }
                Text {
                    Layout.fillWidth: true
                    text: modelData.title
                    textFormat: Text.PlainText
                    color: Theme.text
                    font.pixelSize: 11
                    elide: Text.ElideRight
                }
                RecordingButton {
                    borderless: true
                    fontSize: 11
                    tint: ScreenPalette.red
                    text: Lang.revision, Lang.localized("recording.stop")
                    onClicked: section.scheduledModel.stop(modelData.id)
                }
            }
        }
    }
}
