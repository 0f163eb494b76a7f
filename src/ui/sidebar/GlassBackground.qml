import QtQuick
import Kalvane

// Behind the sidebar column. Qt cannot blur what lies behind the window:
// the light material is a tinted translucent fill.
Item {
    id: root
    objectName: "GlassBackground"
    readonly property bool dark: Theme.dark

    Rectangle {
        anchors.fill: parent
        color: root.dark ? Qt.rgba(0, 0, 0, 0.4) : Qt.rgba(0.93, 0.93, 0.95, 0.85)
    }
    Rectangle {
        anchors.fill: parent
        color: root.dark ? Qt.rgba(1, 1, 1, 0.04) : Qt.rgba(1, 1, 1, 0.3)
    }
    // Top highlight fading down.
    Rectangle {
        objectName: "glassHighlight"
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: root.dark ? 100 : 80
        gradient: Gradient {
            GradientStop { position: 0; color: root.dark ? Qt.rgba(1, 1, 1, 0.06) : Qt.rgba(1, 1, 1, 0.15) }
            GradientStop { position: 1; color: Qt.rgba(1, 1, 1, 0) }
        }
    }
}
