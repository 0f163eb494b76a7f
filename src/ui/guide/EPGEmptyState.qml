import QtQuick
import QtQuick.Controls
import Kalvane

// No guide loaded and none loading: a button starts the load.
Rectangle {
    id: empty
    objectName: "epgEmptyState"
    signal load()
    color: EPGTheme.dark ? "black" : EPGTheme.windowBackgroundColor
    Column {
        anchors.centerIn: parent
        spacing: 16
        TintedIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            symbol: "tv.slash"
            size: 60
            color: EPGTheme.secondaryLabelColor
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            textFormat: Text.PlainText
            text: Lang.revision, Lang.localized("epg.not_loaded")
            color: EPGTheme.primaryText
            font.pixelSize: 15
            font.weight: Font.DemiBold
        }
        Button {
            objectName: "epgLoadButton"
            anchors.horizontalCenter: parent.horizontalCenter
            text: Lang.revision, Lang.localized("epg.load_button")
            palette.button: EPGTheme.green
            palette.buttonText: "white"
            onClicked: empty.load()
        }
    }
}
