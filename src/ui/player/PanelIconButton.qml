import QtQuick
import QtQuick.Controls
import Kalvane

// A square symbol button of the panel's controls card (30 × 30, corner 6).
AbstractButton {
    id: button
    property string symbol: ""
    property real symbolSize: 12
    property color symbolColor: Theme.text
    property color fill: Theme.dark ? Qt.rgba(1, 1, 1, 0.05) : Qt.rgba(0, 0, 0, 0.05)
    property color outline: "transparent"
    property string tooltipKey: ""

    implicitWidth: 30
    implicitHeight: 30
    hoverEnabled: true
    // Tab reaches it (Return or Space presses); a click leaves the keyboard
    // where it was, on the browser's arrows.
    focusPolicy: Qt.TabFocus

    ToolTip.visible: tooltipKey.length > 0 && hovered
    ToolTip.delay: 600
    ToolTip.text: tooltipKey.length > 0 ? (Lang.revision, Lang.localized(tooltipKey)) : ""

    contentItem: Item {
        TintedIcon {
            anchors.centerIn: parent
            symbol: button.symbol
            size: button.symbolSize
            color: button.symbolColor
            opacity: button.enabled ? 1 : 0.35
        }
    }
    background: Rectangle {
        radius: 6
        FocusRing { target: parent; shown: button.visualFocus }
        color: button.hovered && button.enabled
               ? Qt.rgba(button.fill.r, button.fill.g, button.fill.b, Math.min(1, button.fill.a + 0.08))
               : button.fill
        border.width: button.outline.a > 0 ? 1 : 0
        border.color: button.outline
    }
}
