import QtQuick
import QtQuick.Controls
import Kalvane

// A rounded header button: symbol and text on a coloured fill.
AbstractButton {
    id: pill
    property string symbol
    property color tint: ScreenPalette.blue
    property real fillOpacity: 1.0
    property real sidePadding: 16
    property alias label: caption.text
    implicitWidth: row.implicitWidth + 2 * sidePadding
    implicitHeight: row.implicitHeight + 20
    hoverEnabled: true
    FocusRing { radius: 12 }

    background: Rectangle {
        radius: 10
        color: ScreenPalette.alpha(pill.tint, Math.min(1, pill.fillOpacity + (pill.hovered ? 0.12 : 0)))
        Behavior on color { ColorAnimation { duration: 120 } }
    }
    contentItem: Item {
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 6
            TintedIcon { symbol: pill.symbol; size: 15; color: "white"; anchors.verticalCenter: parent.verticalCenter }
            Text {
                id: caption
                color: "white"
                font.pixelSize: 14
                font.bold: true
                textFormat: Text.PlainText
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
}
