import QtQuick
import QtQuick.Controls
import Qt5Compat.GraphicalEffects
import Kalvane

Rectangle {
    color: Qt.rgba(0, 0, 0, 0.95)

    Column {
        anchors.centerIn: parent
        spacing: 20

        Item {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 80
            height: 80
            Image {
                id: symbol
                anchors.fill: parent
                source: Icons.url("tv.and.mediabox.fill")
                sourceSize: Qt.size(160, 160)
                visible: false
            }
            LinearGradient {
                anchors.fill: parent
                source: symbol
                start: Qt.point(0, 0)
                end: Qt.point(0, height)
                gradient: Gradient {
                    GradientStop { position: 0; color: "#3B9BFF" }
                    GradientStop { position: 1; color: Theme.accent }
                }
            }
        }

        BusyIndicator {
            anchors.horizontalCenter: parent.horizontalCenter
            running: parent.visible
            scale: 1.5
            palette.dark: "white"
        }

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Kalvane"
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: 34
            font.bold: true
        }

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: (Lang.revision, Lang.localized("app.initializing"))
            textFormat: Text.PlainText
            color: "gray"
            font.pixelSize: 15
        }
    }
}
