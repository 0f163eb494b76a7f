import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kalvane

// Add or edit a schedule: title, channel (picked or typed), start, length,
// repeat, reminder, enabled; a warning when it overlaps another schedule.
Item {
    id: form
    implicitWidth: 450
    implicitHeight: 560
    property alias recordingId: formModel.recordingId
    property ScheduleFormModel model: ScheduleFormModel { id: formModel; onSaved: form.closeRequested() }
    property bool showingChannelPicker: false
    readonly property var notifyOptions: [0, 5, 15, 30, 60]
    readonly property var notifyKeys: ["sched.no_notify", "sched.notify_5", "sched.notify_15", "sched.notify_30", "sched.notify_60"]
    signal closeRequested()

    Component.onCompleted: forceActiveFocus()
    Keys.onEscapePressed: closeRequested()

    component FieldLabel: Text {
        textFormat: Text.PlainText
        color: Theme.textSecondary
        font.pixelSize: 12
        Layout.preferredWidth: 110
    }
    component SectionHeader: Text {
        textFormat: Text.PlainText
        color: Theme.textSecondary
        font.pixelSize: 11
        font.weight: Font.DemiBold
        font.capitalization: Font.AllUppercase
        Layout.topMargin: 8
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 14
            RecordingButton {
                objectName: "cancelButton"
                borderless: true
                text: Lang.revision, Lang.localized("sched.cancel")
                onClicked: form.closeRequested()
            }
            Text {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: Lang.revision, Lang.localized(form.model.isEditing ? "sched.edit_recording" : "sched.schedule_recording")
                textFormat: Text.PlainText
                color: Theme.text
                font.pixelSize: 15
                font.weight: Font.DemiBold
            }
            RecordingButton {
                objectName: "saveButton"
                prominent: true
                enabled: form.model.isValid && !form.model.busy
                text: Lang.revision, Lang.localized(form.model.isEditing ? "sched.save" : "sched.schedule_btn")
                onClicked: form.model.save()
            }
        }
        Rectangle { Layout.fillWidth: true; height: 1; color: ScreenPalette.hairline(Theme.dark, 0.12) }

        Flickable {
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentHeight: fields.implicitHeight + 24
            clip: true
            ColumnLayout {
                id: fields
                x: 16; y: 8
                width: parent.width - 32
                spacing: 8

                SectionHeader { text: Lang.revision, Lang.localized("sched.details_section") }
                RowLayout {
                    FieldLabel { text: Lang.revision, Lang.localized("sched.title_prompt") }
                    SheetTextField {
                        objectName: "titleField"
                        Layout.fillWidth: true
                        placeholderText: Lang.revision, Lang.localized("sched.title_prompt")
                        text: form.model.title
                        onTextEdited: form.model.title = text
                    }
                }
                RowLayout {
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        FieldLabel { text: Lang.revision, Lang.localized("sched.channel_label") }
                        Text {
                            objectName: "channelText"
                            Layout.fillWidth: true
                            text: form.model.channelName.length > 0 ? form.model.channelName
                                                                    : (Lang.revision, Lang.localized("sched.channel_select"))
                            textFormat: Text.PlainText
                            color: form.model.channelName.length > 0 ? Theme.text : Theme.textSecondary
                            font.pixelSize: 13
                            elide: Text.ElideRight
                        }
                    }
                    RecordingButton {
                        objectName: "chooseButton"
                        text: Lang.revision, Lang.localized("sched.choose")
                        onClicked: form.showingChannelPicker = true
                    }
                }
                RowLayout {
                    visible: form.model.channelName.length === 0
                    FieldLabel { text: Lang.revision, Lang.localized("sched.stream_url") }
                    SheetTextField {
                        objectName: "urlField"
                        Layout.fillWidth: true
                        placeholderText: "http://..."
                        text: form.model.channelURL
                        onTextEdited: form.model.channelURL = text
                    }
                }

                SectionHeader { text: Lang.revision, Lang.localized("sched.schedule_section") }
                RowLayout {
                    FieldLabel { text: Lang.revision, Lang.localized("sched.start_time") }
                    DateTimePicker {
                        objectName: "startPicker"
                        dateTime: form.model.startDate
                        onEdited: (value) => form.model.startDate = value
                    }
                }
                RowLayout {
                    FieldLabel { text: Lang.revision, Lang.localized("sched.duration") }
                    ComboBox {
                        objectName: "hoursBox"
                        Layout.preferredWidth: 84
                        model: 24
                        displayText: form.model.durationHours + "h"
                        delegate: ItemDelegate { required property int index; text: index + "h"; width: ListView.view.width }
                        currentIndex: form.model.durationHours < 24 ? form.model.durationHours : -1
                        onActivated: (i) => form.model.durationHours = i
                        Accessible.name: Lang.revision, Lang.localized("sched.duration_hours")
                    }
                    ComboBox {
                        objectName: "minutesBox"
                        Layout.preferredWidth: 84
                        model: [0, 15, 30, 45]
                        displayText: form.model.durationMinutes + "m"
                        delegate: ItemDelegate { required property int modelData; text: modelData + "m"; width: ListView.view.width }
                        currentIndex: [0, 15, 30, 45].indexOf(form.model.durationMinutes)
                        onActivated: (i) => form.model.durationMinutes = [0, 15, 30, 45][i]
                        Accessible.name: Lang.revision, Lang.localized("sched.duration_minutes")
                    }
                }
                RowLayout {
                    FieldLabel { text: Lang.revision, Lang.localized("sched.repeat") }
                    ComboBox {
                        objectName: "repeatBox"
                        Layout.fillWidth: true
                        model: form.model.repeatModeNames
                        currentIndex: form.model.repeatMode
                        onActivated: (i) => form.model.repeatMode = i
                    }
                }

                SectionHeader { text: Lang.revision, Lang.localized("sched.options_section") }
                RowLayout {
                    FieldLabel { text: Lang.revision, Lang.localized("sched.notify_before") }
                    ComboBox {
                        objectName: "notifyBox"
                        Layout.fillWidth: true
                        model: (Lang.revision, form.notifyKeys.map((k) => Lang.localized(k)))
                        currentIndex: form.notifyOptions.indexOf(form.model.notifyMinutes)
                        displayText: currentIndex >= 0 ? currentText : form.model.notifyMinutes + " min"
                        onActivated: (i) => form.model.notifyMinutes = form.notifyOptions[i]
                    }
                }
                RowLayout {
                    FieldLabel { text: Lang.revision, Lang.localized("sched.enabled") }
                    Item { Layout.fillWidth: true }
                    ToggleSwitch {
                        objectName: "enabledSwitch"
                        checked: form.model.isEnabled
                        onToggled: form.model.isEnabled = checked
                    }
                }
                RowLayout {
                    objectName: "conflictRow"
                    visible: form.model.conflictText.length > 0
                    spacing: 8
                    TintedIcon { symbol: "exclamationmark.triangle.fill"; size: 14; color: ScreenPalette.orange }
                    Text {
                        Layout.fillWidth: true
                        text: form.model.conflictText
                        textFormat: Text.PlainText
                        wrapMode: Text.WordWrap
                        color: Theme.text
                        font.pixelSize: 11
                    }
                }
                Text {
                    objectName: "errorText"
                    visible: text.length > 0
                    Layout.fillWidth: true
                    text: form.model.errorText
                    textFormat: Text.PlainText
                    wrapMode: Text.WordWrap
                    color: ScreenPalette.red
                    font.pixelSize: 12
                }
            }
        }
    }

    ServerSheet {
        objectName: "pickerSheet"
        shown: form.showingChannelPicker
        sheetWidth: 400
        sheetHeight: 500
        onDismissed: form.showingChannelPicker = false
        sheet: Component {
            ChannelPickerView {
                selectedChannelName: form.model.channelName
                onChosen: (name, url, id) => { form.model.chooseChannel(name, url, id); form.showingChannelPicker = false }
                onCloseRequested: form.showingChannelPicker = false
            }
        }
    }
}
