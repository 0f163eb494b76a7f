import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Kalvane

Window {
    width: 720
    height: 760
    title: Lang.revision, Lang.localized("settings.title")
    color: Theme.background

    SettingsView { anchors.fill: parent }
}
