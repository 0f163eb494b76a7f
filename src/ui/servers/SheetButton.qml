import QtQuick
import QtQuick.Controls
import Kalvane

// A text button of the sheets and alerts: filled or tinted.
AbstractButton {
    id: button
    property color tint: ScreenPalette.blue
    property bool filled: false
    property real sidePadding: 20
    implicitWidth: caption.implicitWidth + 2 * sidePadding
    implicitHeight: caption.implicitHeight + 20
    hoverEnabled: true
    opacity: enabled ? 1 : 0.5
    FocusRing {}

    background: Rectangle {
        radius: 8
        color: button.filled ? (button.hovered && button.enabled ? Qt.lighter(button.tint, 1.12) : button.tint)
                             : ScreenPalette.alpha(button.tint, button.hovered && button.enabled ? 0.28 : 0.18)
    }
    contentItem: Text {
        id: caption
        text: button.text
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        color: button.filled ? "white" : (Theme.dark ? Qt.lighter(button.tint, 1.25) : Qt.darker(button.tint, 1.2))
        font.pixelSize: 14
        font.bold: button.filled
    }
}
