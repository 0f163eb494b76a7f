import QtQuick
import QtQuick.Layouts
import Kalvane

// The online subtitle service's account screen.
SettingsSection {
    objectName: "subtitleProviderSection"
    title: "subtitles.providers"
    icon: "cloud"

    SubtitleProviderSettingsView {
        objectName: "subtitleProviderView"
        Layout.fillWidth: true
        Layout.preferredHeight: implicitHeight
    }
}
