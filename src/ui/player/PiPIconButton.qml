import QtQuick
import QtQuick.Controls
import Kalvane

// A symbol on a dark rounded square: the buttons of the picture-in-picture panel.
AbstractButton {
    id: button
    property string symbol
    property color tint: "white"
    property real iconSize: 13
    padding: 7
    implicitWidth: iconSize + 2 * padding
    implicitHeight: iconSize + 2 * padding
    focusPolicy: Qt.NoFocus
    background: Rectangle {
        radius: 8
        color: Qt.rgba(0, 0, 0, button.pressed ? 0.8 : 0.65)
    }
    contentItem: Item {
        TintedIcon {
            anchors.centerIn: parent
            symbol: button.symbol
            color: button.tint
            size: button.iconSize
        }
    }
}
