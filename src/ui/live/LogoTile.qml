import QtQuick
import Kalvane

// The square channel logo of the shelf cards: the image fitted, or a tinted
// square with two letters from the logo's file name ("TV" without one).
Item {
    id: tile
    property url url
    property string initials: "TV"
    property color accentColor: Theme.accent
    property real size: 64
    implicitWidth: size
    implicitHeight: size

    CachedAsyncImage {
        anchors.fill: parent
        url: tile.url
        radius: 8
        fillMode: ImageLoader.Fit
        placeholder: Rectangle {
            radius: 8
            color: Qt.rgba(tile.accentColor.r, tile.accentColor.g, tile.accentColor.b, 0.3)
            Text {
                anchors.centerIn: parent
                text: tile.initials
                textFormat: Text.PlainText
                font.pixelSize: tile.size * 0.35
                font.bold: true
                color: "white"
            }
        }
    }
}
