import QtQuick
import QtQuick.Controls
import Kalvane

// Test, edit and delete on a card: a tinted symbol on a tinted square.
AbstractButton {
    id: button
    property string symbol
    property color tint: ScreenPalette.orange
    property real side: 24
    property real symbolSize: 11
    property real cornerRadius: 5
    property string tip
    implicitWidth: side
    implicitHeight: side
    hoverEnabled: true
    ToolTip.visible: hovered && tip.length > 0
    ToolTip.text: tip
    ToolTip.delay: 600
    FocusRing { inset: -2; radius: button.cornerRadius + 2 }

    background: Rectangle {
        radius: button.cornerRadius
        color: ScreenPalette.alpha(button.tint, button.hovered ? 0.22 : 0.1)
    }
    contentItem: Item {
        TintedIcon {
            anchors.centerIn: parent
            symbol: button.symbol
            size: button.symbolSize
            color: ScreenPalette.alpha(button.tint, 0.85)
        }
    }
}
