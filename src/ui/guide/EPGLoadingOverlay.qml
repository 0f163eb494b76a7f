import QtQuick
import QtQuick.Controls
import Kalvane

// Fills the guide while the first guide downloads.
Rectangle {
    id: overlay
    objectName: "epgLoadingOverlay"
    property bool running: false
    property int dots: 0
    // Shortened by tests.
    property int dotInterval: 400
    color: EPGTheme.dark ? "black" : EPGTheme.windowBackgroundColor
    onRunningChanged: if (running) dots = 0

    Timer {
        interval: overlay.dotInterval
        repeat: true
        running: overlay.running
        onTriggered: overlay.dots = (overlay.dots + 1) % 4
    }
    Column {
        anchors.centerIn: parent
        spacing: 20
        BusyIndicator {
            anchors.horizontalCenter: parent.horizontalCenter
            running: overlay.running
            scale: 1.5
        }
        Text {
            objectName: "epgLoadingTitle"
            anchors.horizontalCenter: parent.horizontalCenter
            textFormat: Text.PlainText
            text: (Lang.revision, Lang.localized("epg.loading")) + ".".repeat(overlay.dots)
            color: EPGTheme.primaryText
            font.pixelSize: 15
            font.weight: Font.DemiBold
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            textFormat: Text.PlainText
            text: Lang.revision, Lang.localized("epg.loading_duration")
            color: EPGTheme.secondaryLabelColor
            font.pixelSize: 13
        }
    }
}
