import QtQuick
import Kalvane

// What is playing, in the top-left corner of the video.
Rectangle {
    id: badge
    objectName: "nowPlayingBadge"
    property string title: ""
    implicitWidth: label.implicitWidth + 16
    implicitHeight: label.implicitHeight + 8
    radius: 6
    color: Qt.rgba(Theme.background.r, Theme.background.g, Theme.background.b, 0.4)
    Text {
        id: label
        anchors.centerIn: parent
        width: Math.min(implicitWidth, badge.parent ? badge.parent.width - 36 : implicitWidth)
        text: badge.title
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font.pixelSize: 11
        font.weight: Font.DemiBold
        color: "white"
    }
}
