import QtQuick
import QtQuick.Controls
import Kalvane

// The settings screen's small filled caption button.
AbstractButton {
    id: button
    property color tint: Theme.accent
    property real padY: 4
    implicitWidth: label.implicitWidth + 24
    implicitHeight: label.implicitHeight + 2 * padY
    opacity: enabled ? 1 : 0.45
    hoverEnabled: true
    // Tab reaches it; Space and Return press it.
    focusPolicy: Qt.StrongFocus
    FocusRing { radius: 8 }

    background: Rectangle {
        radius: 6
        color: button.down ? Qt.darker(button.tint, 1.2) : button.tint
    }
    contentItem: Text {
        id: label
        text: button.text
        textFormat: Text.PlainText
        font.pixelSize: 11
        color: "white"
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
