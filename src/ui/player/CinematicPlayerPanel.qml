import QtQuick
import Kalvane

// Stand-in until the player panel lands; the real one keeps the property
// mainModel (and expands the player through it).
Rectangle {
    objectName: "CinematicPlayerPanel"
    required property MainWindowModel mainModel
    color: Theme.dark ? Qt.rgba(1, 1, 1, 0.03) : Qt.rgba(0, 0, 0, 0.03)
    Rectangle {
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 12 }
        height: width * 9 / 16
        radius: 10
        color: "black"
    }
    Rectangle { anchors { left: parent.left; top: parent.top; bottom: parent.bottom } width: 1; color: Theme.separator }
}
