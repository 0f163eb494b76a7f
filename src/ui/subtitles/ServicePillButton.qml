import QtQuick
import QtQuick.Controls
import Kalvane

// The subtitle screens' tinted pill: a solid fill with white text, or a
// light wash of the colour with text in it; a spinner stands in for the
// symbol while `busy`. A disabled solid pill turns grey.
AbstractButton {
    id: button
    property color tint: ScreenPalette.blue
    property bool solid: true
    property string symbol
    property bool busy: false
    property real radius: 8
    property int fontSize: 12
    property bool semibold: false
    property real padY: 8
    readonly property color textColor: solid ? "white" : tint
    implicitWidth: row.implicitWidth + 24
    implicitHeight: row.implicitHeight + 2 * padY
    hoverEnabled: true
    opacity: enabled || solid ? 1 : 0.5
    FocusRing { radius: button.radius + 2 }

    background: Rectangle {
        objectName: "pillFill"
        radius: button.radius
        color: button.solid
               ? (button.enabled ? (button.down ? Qt.darker(button.tint, 1.2) : button.tint)
                                 : ScreenPalette.alpha(ScreenPalette.gray, 0.3))
               : ScreenPalette.alpha(button.tint, button.down ? 0.2 : 0.1)
    }
    contentItem: Item {
        implicitWidth: row.implicitWidth
        implicitHeight: row.implicitHeight
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 6
            BusyIndicator {
                objectName: "pillSpinner"
                visible: button.busy
                running: visible
                width: button.fontSize + 4; height: width
                padding: 0
                palette.dark: button.textColor
                anchors.verticalCenter: parent.verticalCenter
            }
            TintedIcon {
                visible: !button.busy && button.symbol.length > 0
                symbol: button.symbol
                size: button.fontSize
                color: button.textColor
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                text: button.text
                textFormat: Text.PlainText
                color: button.textColor
                font.pixelSize: button.fontSize
                font.weight: button.semibold ? Font.DemiBold : Font.Normal
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
}
