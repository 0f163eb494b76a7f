import QtQuick
import QtQuick.Controls
import Kalvane

// A strip over the bottom of the grid while a newer guide loads.
Rectangle {
    id: banner
    objectName: "epgLoadingBanner"
    property string text
    height: row.implicitHeight + 16
    color: EPGTheme.dark ? Qt.rgba(0, 0, 0, 0.85) : EPGTheme.alpha(EPGTheme.windowBackgroundColor, 0.95)
    Rectangle { width: parent.width; height: 1; color: EPGTheme.alpha(EPGTheme.green, 0.3) }
    Row {
        id: row
        x: 16
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10
        BusyIndicator { running: banner.visible; width: 20; height: 20; anchors.verticalCenter: parent.verticalCenter }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            textFormat: Text.PlainText
            text: banner.text
            color: EPGTheme.primaryText
            font.pixelSize: 12
        }
    }
}
