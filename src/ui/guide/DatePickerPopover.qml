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
    onClosed: if (screen && screen.showDatePicker) screen.showDatePicker = false
    background: Rectangle { color: EPGTheme.surface; radius: 10; border.color: EPGTheme.border }

    FontMetrics { id: dayMetrics; font.pixelSize: 13 }

    contentItem: Column {
        spacing: 12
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
                    required property var modelData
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
                    MouseArea { anchors.fill: parent; onClicked: popover.screen.pickDay(modelData.date) }
                }
            }
        }
    }
}
