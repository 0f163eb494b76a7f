import QtQuick
import Kalvane

// The ring drawn around the control that has the keyboard focus. Put it
// inside the control; `shown` defaults to the control's keyboard focus
// (a click does not show it on buttons).
Rectangle {
    id: ring
    objectName: "focusRing"
    property Item target: parent
    property real inset: -3
    property bool shown: target ? (target.visualFocus !== undefined ? target.visualFocus : target.activeFocus) : false
    anchors.fill: target
    anchors.margins: inset
    radius: 8
    color: "transparent"
    border.width: 2
    border.color: Theme.accent
    visible: shown
    z: 100
}
