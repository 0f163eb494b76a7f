import QtQuick
import Kalvane

// The red mark of a programme on air.
Rectangle {
    id: badge
    property real fontSize: 9
    property real hPadding: 5
    property real vPadding: 2
    implicitWidth: label.implicitWidth + 2 * hPadding
    implicitHeight: label.implicitHeight + 2 * vPadding
    radius: 3
    color: "#FF3B30"
    Text {
        id: label
        anchors.centerIn: parent
        text: (Lang.revision, Lang.localized("live.badge"))
        font.pixelSize: badge.fontSize
        font.weight: Font.Black
        color: "white"
    }
}
