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
        Keys.onReturnPressed: calendar.open()
        Keys.onEnterPressed: calendar.open()
        FocusRing { radius: 9 }
        implicitHeight: 32
        background: Rectangle {
            radius: 6
            color: ScreenPalette.alpha(Theme.text, dayButton.down ? 0.14 : 0.06)
            border.width: 1
            border.color: ScreenPalette.alpha(Theme.text, 0.18)
        }
        contentItem: Text {
            text: dayButton.text
            textFormat: Text.PlainText
            color: Theme.text
            font.pixelSize: 13
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }

        Popup {
            id: calendar
            y: dayButton.height + 4
            padding: 8
            property int month: picker.dateTime.getMonth()
            property int year: picker.dateTime.getFullYear()
            // The day the keyboard is on: the arrows move it a day or a week,
            // the page keys a month; Return or Space picks it.
            property date cursor: picker.dateTime
            property bool byKeys: false
            focus: true
            onAboutToShow: {
                month = picker.dateTime.getMonth(); year = picker.dateTime.getFullYear()
                cursor = new Date(year, month, picker.dateTime.getDate())
                byKeys = dayButton.visualFocus
            }
            onOpened: days.forceActiveFocus()
            FocusReturn { popup: calendar }
            function moveCursor(days, months) {
                const c = calendar.cursor
                let to = new Date(c.getFullYear(), c.getMonth() + months, 1)
                const last = new Date(to.getFullYear(), to.getMonth() + 1, 0).getDate()
                to = new Date(to.getFullYear(), to.getMonth(), Math.min(c.getDate(), last) + days)
                calendar.cursor = to
                calendar.month = to.getMonth()
                calendar.year = to.getFullYear()
                calendar.byKeys = true
            }
            background: Rectangle {
                radius: 8
                color: Theme.dark ? "#22252D" : "#FFFFFF"
                border.color: ScreenPalette.hairline(Theme.dark, 0.15)
            }
            contentItem: ColumnLayout {
                id: days
                spacing: 4
                Keys.onPressed: (event) => {
                    switch (event.key) {
                    case Qt.Key_Left: calendar.moveCursor(-1, 0); break
                    case Qt.Key_Right: calendar.moveCursor(1, 0); break
                    case Qt.Key_Up: calendar.moveCursor(-7, 0); break
                    case Qt.Key_Down: calendar.moveCursor(7, 0); break
                    case Qt.Key_PageUp: calendar.moveCursor(0, -1); break
                    case Qt.Key_PageDown: calendar.moveCursor(0, 1); break
                    case Qt.Key_Return: case Qt.Key_Enter: case Qt.Key_Space:
                        picker.setDay(calendar.cursor)
                        calendar.close()
                        break
                    default:
                        return
                    }
                    event.accepted = true
                }
                RowLayout {
                    Layout.fillWidth: true
                    ToolButton {
                        FocusRing {}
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
                        FocusRing {}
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
                        id: dayCell
                        required property var model
                        implicitWidth: 32
                        implicitHeight: 26
                        radius: 6
                        FocusRing {
                            inset: -1
                            shown: days.activeFocus && calendar.byKeys && dayCell.model.year === calendar.cursor.getFullYear()
                                   && dayCell.model.month === calendar.cursor.getMonth()
                                   && dayCell.model.day === calendar.cursor.getDate()
                        }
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
    // A compact spin box: the value with small stacked arrows on the right.
    component TimeBox: SpinBox {
        id: box
        editable: true
        implicitWidth: 64
        implicitHeight: 32
        leftPadding: 8
        rightPadding: 22
        textFromValue: (v) => (v < 10 ? "0" : "") + v
        valueFromText: (t) => parseInt(t, 10)
        contentItem: TextInput {
            text: box.displayText
            font.pixelSize: 13
            color: Theme.text
            selectionColor: ScreenPalette.blue
            horizontalAlignment: Qt.AlignHCenter
            verticalAlignment: Qt.AlignVCenter
            readOnly: !box.editable
            validator: box.validator
            inputMethodHints: Qt.ImhDigitsOnly
        }
        up.indicator: Rectangle {
            x: box.width - width - 2
            y: 2
            width: 18
            height: box.height / 2 - 2
            radius: 3
            color: box.up.pressed ? ScreenPalette.alpha(Theme.text, 0.25) : ScreenPalette.alpha(Theme.text, 0.1)
            TintedIcon { anchors.centerIn: parent; symbol: "chevron.up"; size: 9; color: Theme.text }
        }
        down.indicator: Rectangle {
            x: box.width - width - 2
            y: box.height / 2
            width: 18
            height: box.height / 2 - 2
            radius: 3
            color: box.down.pressed ? ScreenPalette.alpha(Theme.text, 0.25) : ScreenPalette.alpha(Theme.text, 0.1)
            TintedIcon { anchors.centerIn: parent; symbol: "chevron.down"; size: 9; color: Theme.text }
        }
        background: Rectangle {
            radius: 6
            color: ScreenPalette.alpha(Theme.text, 0.06)
            border.width: 1
            border.color: ScreenPalette.alpha(Theme.text, 0.18)
        }
    }

    TimeBox {
        id: hours
        objectName: "hourBox"
        from: 0; to: 23
        value: picker.dateTime.getHours()
        onValueModified: picker.setTime(value, picker.dateTime.getMinutes())
    }
    Text { text: ":"; color: Theme.text; textFormat: Text.PlainText }
    TimeBox {
        id: minutes
        objectName: "minuteBox"
        from: 0; to: 59
        value: picker.dateTime.getMinutes()
        onValueModified: picker.setTime(picker.dateTime.getHours(), value)
    }
}
