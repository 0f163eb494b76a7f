import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kalvane

// A small bordered button of the recording screens: a symbol, a text, or both.
AbstractButton {
    id: button
    property string symbol
    property color tint: Theme.text
    property bool prominent: false
    property bool borderless: false
    property string accessibleName
    property real fontSize: 12
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    FocusRing { radius: 9 }
    opacity: enabled ? 1 : 0.45
    implicitHeight: Math.max(26, row.implicitHeight + 10)
    implicitWidth: row.implicitWidth + (text.length > 0 ? 20 : 12)
    Accessible.name: text.length > 0 ? text : accessibleName
    ToolTip.visible: hovered && text.length === 0 && accessibleName.length > 0
    ToolTip.text: accessibleName

    background: Rectangle {
        radius: 6
        visible: !button.borderless || button.hovered
        color: button.prominent ? (button.hovered ? Qt.lighter(ScreenPalette.blue, 1.1) : ScreenPalette.blue)
                                : ScreenPalette.alpha(button.tint, button.hovered ? 0.18 : 0.1)
        border.width: button.prominent || button.borderless ? 0 : 1
        border.color: ScreenPalette.alpha(button.tint, 0.2)
    }
    contentItem: Item {
        implicitWidth: row.implicitWidth
        implicitHeight: row.implicitHeight
        RowLayout {
            id: row
            anchors.centerIn: parent
            spacing: 6
            TintedIcon {
                visible: button.symbol.length > 0
                symbol: button.symbol
                size: button.fontSize + 2
                color: button.prominent ? "white" : button.tint
            }
            Text {
                visible: button.text.length > 0
                text: button.text
                textFormat: Text.PlainText
                color: button.prominent ? "white" : button.tint
                font.pixelSize: button.fontSize
                font.weight: button.prominent ? Font.DemiBold : Font.Normal
            }
        }
    }
}
