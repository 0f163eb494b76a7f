import QtQuick
import QtQuick.Controls
import Kalvane

// A wide action button of the detail panel.
KeyButton {
    id: button
    property string title
    property string icon
    property color tint
    property bool isLoading: false
    height: label.implicitHeight + 26
    radius: 12
    color: EPGTheme.alpha(tint, hover.hovered ? 0.95 : 0.75)
    border.color: Qt.rgba(1, 1, 1, 0.15)
    border.width: 1
    opacity: enabled ? 1 : 0.6
    enabled: !isLoading
    Behavior on color { ColorAnimation { duration: 150; easing.type: Easing.InOutQuad } }

    Row {
        id: label
        anchors.centerIn: parent
        spacing: 8
        BusyIndicator {
            visible: button.isLoading
            running: visible
            width: 18; height: 18
            anchors.verticalCenter: parent.verticalCenter
        }
        TintedIcon {
            visible: !button.isLoading
            symbol: button.icon
            size: 14
            color: "white"
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            textFormat: Text.PlainText
            text: button.title
            color: "white"
            font.pixelSize: 13
            font.bold: true
        }
    }
    HoverHandler { id: hover }
    TapHandler { enabled: button.enabled; onTapped: button.clicked() }
}
