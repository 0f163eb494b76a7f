import QtQuick
import Kalvane

// A section card of the parental screen: header (icon and title), then content.
Rectangle {
    id: card
    property string icon
    property color tint: "white"
    property string title
    default property alias content: body.data

    width: parent ? parent.width : 400
    implicitHeight: column.implicitHeight + 32
    radius: 10
    color: Qt.rgba(1, 1, 1, 0.03)

    Column {
        id: column
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 16 }
        spacing: 12
        Row {
            spacing: 8
            TintedIcon { symbol: card.icon; size: 14; color: card.tint; anchors.verticalCenter: parent.verticalCenter }
            Text {
                text: card.title
                textFormat: Text.PlainText
                color: "white"
                font.pixelSize: 14
                font.weight: Font.DemiBold
                anchors.verticalCenter: parent.verticalCenter
            }
        }
        Column {
            id: body
            width: parent.width
            spacing: 12
        }
    }
}
