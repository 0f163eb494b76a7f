import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kalvane

// The schedules in "upcoming" and "disabled" sections, a bar for every
// recording running in the background, and the form to add or edit one.
// Closes with its close button or Escape.
Item {
    id: sheet
    implicitWidth: 560
    implicitHeight: 460
    signal closeRequested()
    property ScheduledRecordingsListModel model: ScheduledRecordingsListModel {}
    property bool showingAddSheet: false
    property string editingRecording: ""
    property bool forceHover: false

    Component.onCompleted: forceActiveFocus()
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
                text: Lang.revision, Lang.localized("sched.title")
                textFormat: Text.PlainText
                color: Theme.text
                font.pixelSize: 16
                font.weight: Font.DemiBold
            }
            Rectangle {
                objectName: "activeBadge"
                visible: sheet.model.activeCount > 0
                radius: 6
                color: ScreenPalette.alpha(ScreenPalette.red, 0.1)
                implicitWidth: badgeRow.implicitWidth + 20
                implicitHeight: badgeRow.implicitHeight + 8
                RowLayout {
                    id: badgeRow
                    anchors.centerIn: parent
                    spacing: 6
                    Rectangle { width: 8; height: 8; radius: 4; color: ScreenPalette.red }
                    Text {
                        text: Lang.revision, Lang.formatCount("sched.active_count", sheet.model.activeCount)
                        textFormat: Text.PlainText
                        color: ScreenPalette.red
                        font.pixelSize: 11
                    }
                }
            }
            RecordingButton {
                objectName: "addButton"
                prominent: true
                symbol: "plus"
                text: Lang.revision, Lang.localized("sched.schedule_btn")
                onClicked: sheet.showingAddSheet = true
            }
            RecordingButton {
                objectName: "closeButton"
                symbol: "xmark"
                accessibleName: Lang.revision, Lang.localized("sched.close")
                onClicked: sheet.closeRequested()
            }
        }
        Rectangle { Layout.fillWidth: true; height: 1; color: ScreenPalette.hairline(Theme.dark, 0.12) }

        ColumnLayout {
            objectName: "emptyState"
            visible: sheet.model.isEmpty
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.margins: 16
            spacing: 16
            Item { Layout.fillHeight: true; Layout.fillWidth: true }
            TintedIcon { Layout.alignment: Qt.AlignHCenter; symbol: "calendar.badge.clock"; size: 56; color: Theme.textSecondary }
            Text {
                Layout.alignment: Qt.AlignHCenter
                text: Lang.revision, Lang.localized("sched.empty_title")
                textFormat: Text.PlainText
                color: Theme.text
                font.pixelSize: 20
                font.weight: Font.Medium
            }
            Text {
                Layout.alignment: Qt.AlignHCenter
                Layout.maximumWidth: 380
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: Lang.revision, Lang.localized("sched.empty_sub")
                textFormat: Text.PlainText
                color: Theme.textSecondary
                font.pixelSize: 13
            }
            RecordingButton {
                objectName: "emptyAddButton"
                Layout.alignment: Qt.AlignHCenter
                prominent: true
                fontSize: 14
                symbol: "plus.circle.fill"
                text: Lang.revision, Lang.localized("sched.schedule_recording")
                onClicked: sheet.showingAddSheet = true
            }
            Item { Layout.fillHeight: true; Layout.fillWidth: true }
        }

        ListView {
            id: list
            objectName: "scheduleList"
            visible: !sheet.model.isEmpty
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: sheet.model
            section.property: "sectionTitle"
            section.delegate: Text {
                required property string section
                width: ListView.view.width
                leftPadding: 16
                topPadding: 10
                bottomPadding: 4
                text: section
                textFormat: Text.PlainText
                color: Theme.textSecondary
                font.pixelSize: 11
                font.weight: Font.DemiBold
                font.capitalization: Font.AllUppercase
            }
            delegate: ScheduledRecordingRow {
                width: ListView.view.width
                forceHover: sheet.forceHover
                onToggle: sheet.model.toggleEnabled(recordingId)
                onEdit: sheet.editingRecording = recordingId
                onRemove: sheet.model.remove(recordingId)
                onStop: sheet.model.stop(recordingId)
            }
        }

        Rectangle {
            visible: sheet.model.activeCount > 0
            Layout.fillWidth: true
            height: 1
            color: ScreenPalette.hairline(Theme.dark, 0.12)
        }
        Repeater {
            model: sheet.model.activeSessions
            delegate: Rectangle {
                objectName: "activeBar"
                required property var modelData
                Layout.fillWidth: true
                implicitHeight: barRow.implicitHeight + 16
                color: ScreenPalette.alpha(ScreenPalette.red, 0.08)
                RowLayout {
                    id: barRow
                    anchors.fill: parent
                    anchors.leftMargin: 16
                    anchors.rightMargin: 16
                    spacing: 12
                    Rectangle {
                        id: dot
                        width: 10; height: 10; radius: 5
                        color: ScreenPalette.red
                        PulsingModifier { target: dot }
                    }
                    ColumnLayout {
                        spacing: 2
                        Layout.fillWidth: true
                        Text {
                            text: Lang.revision, Lang.localized("sched.recording_bg")
                            textFormat: Text.PlainText
                            color: ScreenPalette.red
                            font.pixelSize: 11
                        }
                        Text {
                            Layout.fillWidth: true
                            text: modelData.title
                            textFormat: Text.PlainText
                            color: Theme.text
                            font.pixelSize: 13
                            font.weight: Font.Medium
                            elide: Text.ElideRight
                        }
                    }
                    Text {
                        text: sheet.model.elapsedTick, sheet.model.elapsedTextFor(modelData.id)
                        textFormat: Text.PlainText
                        color: Theme.textSecondary
                        font.pixelSize: 12
                        font.family: "monospace"
                    }
                    RecordingButton {
                        text: Lang.revision, Lang.localized("sched.stop")
                        tint: ScreenPalette.red
                        onClicked: sheet.model.stop(modelData.id)
                    }
                }
            }
        }
    }

    ServerSheet {
        objectName: "formSheet"
        shown: sheet.showingAddSheet || sheet.editingRecording.length > 0
        sheetWidth: 450
        sheetHeight: 560
        onDismissed: { sheet.showingAddSheet = false; sheet.editingRecording = "" }
        sheet: Component {
            ScheduleRecordingForm {
                recordingId: sheet.editingRecording
                onCloseRequested: { sheet.showingAddSheet = false; sheet.editingRecording = "" }
            }
        }
    }
}
