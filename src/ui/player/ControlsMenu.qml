import QtQuick
import QtQuick.Controls
import Kalvane

// The dark pull-down menu of the transport bar's buttons.
Menu {
    id: menu
    palette.window: "#1E2027"
    palette.windowText: "white"
    palette.text: "white"
    palette.buttonText: "white"
    palette.highlight: "#0A84FF"
    palette.highlightedText: "white"
    palette.mid: Qt.rgba(1, 1, 1, 0.15)
    background: Rectangle {
        implicitWidth: 280
        radius: 8
        color: "#1E2027"
        border.color: Qt.rgba(1, 1, 1, 0.12)
    }
}
