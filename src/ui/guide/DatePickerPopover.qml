import QtQuick
import QtQuick.Controls
import Kalvane

// The list of nine days under the date button.
Popup {
    id: popover
    objectName: "epgDatePicker"
    property EPGScreenModel screen
    // As wide as its longest day (margins, a gap and the check mark beside
    // it): a fixed width cut off the longer English names.
    readonly property real widestDay: {
        const days = screen ? screen.pickerDays : []
        let w = 0
        for (let i = 0; i < days.length; ++i)
            w = Math.max(w, dayMetrics.advanceWidth(days[i].label))
        return Math.ceil(w)
    }
    width: Math.max(180, widestDay + 2 * 8 + 16 + 8 + 11 + 16)
    padding: 0
    visible: screen ? screen.showDatePicker : false
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent
    focus: true
    // The day the arrows have reached; Return picks it.
    property int current: -1
    onOpened: {
        const days = screen ? screen.pickerDays : []
        current = 0
        for (let i = 0; i < days.length; ++i)
            if (days[i].selected)
                current = i
    }
    onClosed: if (screen && screen.showDatePicker) screen.showDatePicker = false
    background: Rectangle { color: EPGTheme.surface; radius: 10; border.color: EPGTheme.border }

    FontMetrics { id: dayMetrics; font.pixelSize: 13 }
    FocusReturn { popup: popover }

    contentItem: Column {
        id: dayColumn
        spacing: 12
        focus: true
        Keys.onPressed: (event) => {
            const days = popover.screen ? popover.screen.pickerDays : []
            if (days.length === 0)
                return
            let to = popover.current
            switch (event.key) {
            case Qt.Key_Up: to = Math.max(0, popover.current - 1); break
            case Qt.Key_Down: to = Math.min(days.length - 1, popover.current + 1); break
            case Qt.Key_Home: case Qt.Key_PageUp: to = 0; break
            case Qt.Key_End: case Qt.Key_PageDown: to = days.length - 1; break
            case Qt.Key_Return: case Qt.Key_Enter: case Qt.Key_Space:
                if (popover.current >= 0 && popover.current < days.length)
                    popover.screen.pickDay(days[popover.current].date)
                event.accepted = true
                return
            default: return
            }
            popover.current = to
            event.accepted = true
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            topPadding: 12
            textFormat: Text.PlainText
            text: Lang.revision, Lang.localized("epg.select_date")
            color: EPGTheme.primaryText
            font.pixelSize: 13
            font.weight: Font.DemiBold
        }
        Column {
            width: parent.width
            spacing: 4
            bottomPadding: 12
            Repeater {
                model: popover.screen ? popover.screen.pickerDays : []
                delegate: Rectangle {
                    id: dayRow
                    required property var modelData
                    required property int index
                    objectName: "epgPickerDay"
                    width: parent.width - 16
                    x: 8
                    height: dayText.implicitHeight + 14
                    radius: 6
                    color: modelData.selected ? EPGTheme.alpha(EPGTheme.blue, 0.15) : "transparent"
                    Text {
                        id: dayText
                        objectName: "epgPickerDayText"
                        anchors.left: parent.left
                        anchors.leftMargin: 16
                        anchors.verticalCenter: parent.verticalCenter
                        textFormat: Text.PlainText
                        text: modelData.label
                        color: modelData.selected ? EPGTheme.primaryText : EPGTheme.alpha(EPGTheme.primaryText, 0.7)
                        font.pixelSize: 13
                    }
                    TintedIcon {
                        visible: modelData.selected
                        anchors.right: parent.right
                        anchors.rightMargin: 16
                        anchors.verticalCenter: parent.verticalCenter
                        symbol: "checkmark"
                        size: 11
                        color: EPGTheme.blue
                    }
                    FocusRing {
                        target: dayRow
                        inset: 0
                        radius: 6
                        shown: dayColumn.activeFocus && popover.current === dayRow.index
                    }
                    MouseArea { anchors.fill: parent; onClicked: popover.screen.pickDay(modelData.date) }
                }
            }
        }
    }
}
