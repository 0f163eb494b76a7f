import QtQuick
import Kalvane

// The settings screen; its sections arrive with the settings window.
Item {
    Text {
        anchors.centerIn: parent
        text: Lang.revision, Lang.localized("settings.title")
        textFormat: Text.PlainText
        color: Theme.text
        font.pixelSize: 20
    }
}
