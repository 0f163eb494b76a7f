import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kalvane

// A date and a time of day: a button that opens a month grid for the date,
// and hour and minute spin boxes. `dateTime` is a local date-time.
RowLayout {
    id: picker
    property date dateTime: new Date()
    signal edited(date value)
    spacing: 6

    function withParts(y, mo, d, h, mi) {
        return new Date(y, mo, d, h, mi, 0, 0)
    }
    function setDay(day) {
        edited(withParts(day.getFullYear(), day.getMonth(), day.getDate(), dateTime.getHours(), dateTime.getMinutes()))
    }
    function setTime(h, mi) {
        edited(withParts(dateTime.getFullYear(), dateTime.getMonth(), dateTime.getDate(), h, mi))
    }

    Button {
        id: dayButton
        objectName: "dateButton"
        text: picker.dateTime.toLocaleDateString(Qt.locale(), Locale.ShortFormat)
        onClicked: calendar.open()

        Popup {
            id: calendar
            y: dayButton.height + 4
            padding: 8
            property int month: picker.dateTime.getMonth()
            property int year: picker.dateTime.getFullYear()
            onAboutToShow: { month = picker.dateTime.getMonth(); year = picker.dateTime.getFullYear() }
            background: Rectangle {
                radius: 8
                color: Theme.dark ? "#22252D" : "#FFFFFF"
                border.color: ScreenPalette.hairline(Theme.dark, 0.15)
            }
            contentItem: ColumnLayout {
                spacing: 4
                RowLayout {
                    Layout.fillWidth: true
                    ToolButton {
                        text: "‹"
                        onClicked: {
                            if (calendar.month === 0) { calendar.month = 11; calendar.year -= 1 } else calendar.month -= 1
                        }
                    }
                    Text {
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        textFormat: Text.PlainText
                        color: Theme.text
                        text: new Date(calendar.year, calendar.month, 1).toLocaleDateString(Qt.locale(), "MMMM yyyy")
                    }
                    ToolButton {
                        text: "›"
                        onClicked: {
                            if (calendar.month === 11) { calendar.month = 0; calendar.year += 1 } else calendar.month += 1
                        }
                    }
                }
                DayOfWeekRow {
                    Layout.fillWidth: true
                    locale: Qt.locale()
                    delegate: Text {
                        text: shortName
                        textFormat: Text.PlainText
                        horizontalAlignment: Text.AlignHCenter
                        color: Theme.textSecondary
                        font.pixelSize: 11
                    }
                }
                MonthGrid {
                    id: grid
                    objectName: "monthGrid"
                    month: calendar.month
                    year: calendar.year
                    locale: Qt.locale()
                    implicitWidth: 240
                    delegate: Rectangle {
                        required property var model
                        implicitWidth: 32
                        implicitHeight: 26
                        radius: 6
                        readonly property bool chosen: model.year === picker.dateTime.getFullYear()
                            && model.month === picker.dateTime.getMonth() && model.day === picker.dateTime.getDate()
                        color: chosen ? ScreenPalette.blue : "transparent"
                        Text {
                            anchors.centerIn: parent
                            text: parent.model.day
                            textFormat: Text.PlainText
                            color: parent.chosen ? "white" : Theme.text
                            opacity: parent.model.month === grid.month ? 1 : 0.35
                            font.pixelSize: 12
                        }
                    }
                    onClicked: (day) => { picker.setDay(day); calendar.close() }
                }
            }
        }
    }
    SpinBox {
        id: hours
        objectName: "hourBox"
        from: 0; to: 23
        editable: true
        value: picker.dateTime.getHours()
        textFromValue: (v) => (v < 10 ? "0" : "") + v
        onValueModified: picker.setTime(value, picker.dateTime.getMinutes())
        implicitWidth: 92
    }
    Text { text: ":"; color: Theme.text; textFormat: Text.PlainText }
    SpinBox {
        id: minutes
        objectName: "minuteBox"
        from: 0; to: 59
        editable: true
        value: picker.dateTime.getMinutes()
        textFromValue: (v) => (v < 10 ? "0" : "") + v
        onValueModified: picker.setTime(picker.dateTime.getHours(), value)
        implicitWidth: 92
    }
}
