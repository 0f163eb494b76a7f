import QtQuick
import QtQuick.Controls
import Kalvane

Rectangle {
    color: Qt.rgba(0, 0, 0, 0.95)

    Column {
        anchors.centerIn: parent
        spacing: 20

        // One textured quad: drawn through a shader effect, the symbol cost
        // the window's first frame an offscreen pass and a shader of its own.
        TintedSymbol {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 80
            height: 80
            symbol: "tv.and.mediabox.fill"
            color: "#3B9BFF"
            bottomColor: Theme.accent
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
