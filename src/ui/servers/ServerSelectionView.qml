import QtQuick
import Kalvane

// The start screen.
Rectangle {
    objectName: "serverSelectionView"
    color: Theme.background

    Column {
        anchors.centerIn: parent
        spacing: 12
        Image {
            anchors.horizontalCenter: parent.horizontalCenter
            source: Icons.url("server.rack")
            sourceSize: Qt.size(96, 96)
            width: 64; height: 64
        }
        Text {
            objectName: "startTitle"
            anchors.horizontalCenter: parent.horizontalCenter
            text: Lang.revision, Lang.localized("servers.title")
            textFormat: Text.PlainText
            color: Theme.text
            font.pixelSize: 28
            font.bold: true
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: Lang.revision, Lang.localized("servers.empty")
            textFormat: Text.PlainText
            color: Theme.textSecondary
            font.pixelSize: 15
        }
    }
}
