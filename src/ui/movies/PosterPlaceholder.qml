import QtQuick
import Kalvane

// What a card shows without a poster: an accent gradient, a symbol (a film
// unless told otherwise) and the title.
Item {
    id: placeholder
    property string title
    property string symbol: "film"
    property color accentColor: Theme.accent
    property real accentOpacity: 0.3
    property real symbolSize: 30
    property real titleSize: 11
    property real spacing: 8
    property real titleOpacity: 0.5
    property real radius: 0
    // A far carousel card: its symbol and title only faintly, as a blur
    // would leave them.
    property bool blurred: false

    Rectangle {
        anchors.fill: parent
        radius: placeholder.radius
        // Top-leading to bottom-trailing.
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: Qt.rgba(placeholder.accentColor.r, placeholder.accentColor.g, placeholder.accentColor.b, placeholder.accentOpacity) }
            GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.5) }
        }
        rotation: 0
    }
    Column {
        anchors.centerIn: parent
        width: parent.width
        spacing: placeholder.spacing
        opacity: placeholder.blurred ? 0.4 : 1
        TintedIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            symbol: placeholder.symbol
            size: placeholder.symbolSize
            color: Qt.rgba(1, 1, 1, 0.3)
        }
        Text {
            objectName: "placeholderTitle"
            width: parent.width - 16
            anchors.horizontalCenter: parent.horizontalCenter
            text: placeholder.title
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            maximumLineCount: 3
            elide: Text.ElideRight
            font.pixelSize: placeholder.titleSize
            font.weight: Font.Medium
            color: Qt.rgba(1, 1, 1, placeholder.titleOpacity)
        }
    }
}
