import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kalvane

// Schedule one channel in a few choices, with a five-minute reminder.
// Inputs: channelId, channelName, channelURL (the channel), and optionally
// programTitle, suggestedStart (a date) and suggestedDuration (seconds) from
// the guide. Closes after scheduling, with Cancel, or with Escape.
Item {
    id: sheet
    implicitWidth: 350
    implicitHeight: column.implicitHeight + 32
    property string channelId
    property string channelName
    property string channelURL
    property string programTitle
    property date suggestedStart
    property bool hasSuggestedStart: false
    property real suggestedDuration: -1
    property QuickScheduleModel model: QuickScheduleModel {
        onScheduled: sheet.closeRequested()
    }
    readonly property var lengthOptions: [30, 60, 90, 120, 180]
    signal closeRequested()

    Component.onCompleted: {
        model.channelId = channelId
        model.channelName = channelName
        model.channelURL = channelURL
        model.programTitle = programTitle
        if (hasSuggestedStart)
            model.suggestedStart = suggestedStart
        model.suggestedDuration = suggestedDuration
        model.applySuggestions()
        forceActiveFocus()
    }
    Keys.onEscapePressed: closeRequested()

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 16
        spacing: 16
        Text {
            text: Lang.revision, Lang.localized("sched.quick_title")
            textFormat: Text.PlainText
            color: Theme.text
            font.pixelSize: 15
            font.weight: Font.DemiBold
        }
        Text {
            Layout.fillWidth: true
            text: sheet.channelName
            textFormat: Text.PlainText
            color: Theme.text
            font.pixelSize: 20
            font.weight: Font.DemiBold
            elide: Text.ElideRight
        }
        Text {
            visible: sheet.programTitle.length > 0
            Layout.fillWidth: true
            text: sheet.programTitle
            textFormat: Text.PlainText
            color: Theme.textSecondary
            font.pixelSize: 13
            elide: Text.ElideRight
        }
        GridLayout {
            columns: 1
            rowSpacing: 4
            Layout.fillWidth: true
            Text { text: Lang.revision, Lang.localized("sched.recording_name"); textFormat: Text.PlainText; color: Theme.textSecondary; font.pixelSize: 12 }
            SheetTextField {
                objectName: "nameField"
                Layout.fillWidth: true
                placeholderText: Lang.revision, Lang.localized("sched.recording_name")
                text: sheet.model.title
                onTextEdited: sheet.model.title = text
            }
            Text { text: Lang.revision, Lang.localized("sched.start"); textFormat: Text.PlainText; color: Theme.textSecondary; font.pixelSize: 12 }
            DateTimePicker {
                objectName: "startPicker"
                dateTime: sheet.model.startDate
                onEdited: (value) => sheet.model.startDate = value
            }
            Text { text: Lang.revision, Lang.localized("sched.duration"); textFormat: Text.PlainText; color: Theme.textSecondary; font.pixelSize: 12 }
            ComboBox {
                objectName: "lengthBox"
                Layout.fillWidth: true
                model: (Lang.revision, ["sched.dur_30", "sched.dur_60", "sched.dur_90", "sched.dur_120", "sched.dur_180"].map((k) => Lang.localized(k)))
                currentIndex: sheet.lengthOptions.indexOf(sheet.model.durationMinutes)
                displayText: currentIndex >= 0 ? currentText : sheet.model.durationMinutes + " min"
                onActivated: (i) => sheet.model.durationMinutes = sheet.lengthOptions[i]
            }
            Text { text: Lang.revision, Lang.localized("sched.repeat"); textFormat: Text.PlainText; color: Theme.textSecondary; font.pixelSize: 12 }
            ComboBox {
                objectName: "repeatBox"
                Layout.fillWidth: true
                model: (Lang.revision, ["rec.repeat_once", "rec.repeat_daily", "rec.repeat_weekly", "rec.repeat_weekdays", "rec.repeat_weekends"].map((k) => Lang.localized(k)))
                currentIndex: sheet.model.repeatMode
                onActivated: (i) => sheet.model.repeatMode = i
            }
        }
        Text {
            objectName: "errorText"
            visible: text.length > 0
            Layout.fillWidth: true
            text: sheet.model.errorText
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            color: ScreenPalette.red
            font.pixelSize: 12
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 8
            RecordingButton {
                objectName: "cancelButton"
                text: Lang.revision, Lang.localized("sched.cancel")
                onClicked: sheet.closeRequested()
            }
            RecordingButton {
                objectName: "scheduleButton"
                prominent: true
                text: Lang.revision, Lang.localized("sched.schedule_btn")
                onClicked: sheet.model.schedule()
            }
        }
    }
}
