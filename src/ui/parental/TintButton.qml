import QtQuick
import Kalvane
import QtQuick.Controls

// A plain button: icon and text in one colour on that colour at 10 %.
AbstractButton {
    id: button
    property string symbol
    property string label
    property color tint: "#0A84FF"
    property real symbolSize: 11
    property real textSize: 11
    property real hPad: 10
    property real vPad: 5
    property real cornerRadius: 5
    property color fill: Qt.rgba(tint.r, tint.g, tint.b, 0.1)
    property color textColor: tint

    implicitWidth: row.implicitWidth + 2 * hPad
    implicitHeight: row.implicitHeight + 2 * vPad
    opacity: enabled ? (pressed ? 0.7 : 1) : 0.4
    // Tab reaches it and shows the ring; Space and Return press it.
    focusPolicy: Qt.StrongFocus
    FocusRing { radius: button.cornerRadius + 3 }

    background: Rectangle { radius: button.cornerRadius; color: button.fill }
    contentItem: Item {
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 4
            TintedIcon {
                visible: button.symbol.length > 0
                symbol: button.symbol
                size: button.symbolSize
                color: button.textColor
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                text: button.label
                textFormat: Text.PlainText
                color: button.textColor
                font.pixelSize: button.textSize
                font.weight: Font.Medium
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
}
