import QtQuick
import Kalvane

// The message banner of the sheets.
Rectangle {
    id: banner
    property string text
    // "success", "warning" or "error"
    property string tone: "error"
    readonly property color tint: tone === "success" ? ScreenPalette.green : tone === "warning" ? ScreenPalette.orange : ScreenPalette.red
    visible: text.length > 0
    implicitHeight: row.implicitHeight + 20
    radius: 8
    color: ScreenPalette.alpha(tint, 0.1)
    Row {
        id: row
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 10
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
        TintedIcon {
            symbol: banner.tone === "success" ? "checkmark.circle.fill" : "exclamationmark.triangle.fill"
            size: 15
            color: banner.tint
        }
        Text {
            objectName: "bannerText"
            width: row.width - 23
            text: banner.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: banner.tint
            font.pixelSize: 12
        }
    }
}
