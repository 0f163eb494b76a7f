import QtQuick
import Kalvane

// One day tile of the catch-up strip.
Rectangle {
    id: tile
    objectName: "catchupDateTile"
    required property int index
    required property string dayLabel
    required property string dayNumber
    required property string monthLabel
    required property bool isSelected
    required property bool isToday
    property color accent
    // Whether the day strip has the keyboard: the chosen day shows the ring.
    property bool keyboardFocus: false
    signal clicked()
    FocusRing { shown: tile.isSelected && tile.keyboardFocus; radius: tile.radius + 3 }
    // At least the usual 52 x 58, and wider or taller where the lines need
    // it ("Yesterday", larger fonts): text never meets the edge.
    width: Math.max(52, lines.implicitWidth + 16)
    height: Math.max(58, lines.implicitHeight + 12)
    radius: 10
    color: isSelected ? accent : (EPGTheme.dark ? Qt.rgba(1, 1, 1, 0.06) : EPGTheme.controlBackgroundColor)
    border.width: !isSelected && isToday ? 1.5 : 0
    border.color: EPGTheme.alpha(accent, 0.5)
    Column {
        id: lines
        anchors.centerIn: parent
        spacing: 3
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            textFormat: Text.PlainText
            text: tile.dayLabel
            font.pixelSize: 10
            font.weight: Font.Medium
            color: tile.isSelected ? "white" : (tile.isToday ? tile.accent : EPGTheme.secondaryLabelColor)
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            textFormat: Text.PlainText
            text: tile.dayNumber
            font.pixelSize: 18
            font.bold: true
            color: tile.isSelected ? "white" : (EPGTheme.dark ? Qt.rgba(1, 1, 1, 0.8) : EPGTheme.secondaryLabelColor)
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            textFormat: Text.PlainText
            text: tile.monthLabel
            font.pixelSize: 9
            color: tile.isSelected ? Qt.rgba(1, 1, 1, 0.8) : EPGTheme.tertiaryLabelColor
        }
    }
    TapHandler { onTapped: tile.clicked() }
}
