import QtQuick
import Kalvane

// One setting: icon, title over subtitle, and a control at the trailing edge.
Rectangle {
    id: row
    property string icon
    property string title
    property string subtitle
    property color subtitleColor: "#8E8E93"
    property real subtitleSize: 10
    default property alias control: slot.data

    width: parent ? parent.width : 400
    implicitHeight: Math.max(texts.implicitHeight, slot.childrenRect.height) + 20
    radius: 8
    color: Qt.rgba(1, 1, 1, 0.03)

    Item {
        id: iconBox
        visible: row.icon.length > 0
        width: visible ? 24 : 0
        height: 24
        anchors { left: parent.left; leftMargin: 10; verticalCenter: parent.verticalCenter }
        TintedIcon { anchors.centerIn: parent; symbol: row.icon; size: 14; color: "#8E8E93" }
    }
    Column {
        id: texts
        anchors { left: iconBox.right; leftMargin: row.icon.length > 0 ? 8 : 0; right: slot.left; rightMargin: 8
                  verticalCenter: parent.verticalCenter }
        spacing: 2
        Text {
            text: row.title
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: 13
            font.weight: Font.Medium
        }
        Text {
            objectName: row.objectName + "Subtitle"
            text: row.subtitle
            textFormat: Text.PlainText
            color: row.subtitleColor
            font.pixelSize: row.subtitleSize
            width: parent.width
            elide: Text.ElideRight
        }
    }
    Item {
        id: slot
        anchors { right: parent.right; rightMargin: 10; verticalCenter: parent.verticalCenter }
        width: childrenRect.width
        height: childrenRect.height
    }
}
