import QtQuick
import QtQuick.Controls
import Kalvane

// Appearance: light, dark or automatic, stored under "appTheme".
SettingsSection {
    id: section
    objectName: "generalSection"
    property SettingsViewModel vm
    readonly property var themes: Lang.revision, [Lang.localized("settings.appearance.light"),
                                                  Lang.localized("settings.appearance.dark"),
                                                  Lang.localized("settings.appearance.auto")]
    title: "general.general"
    icon: "gear"

    SettingsRow {
        objectName: "themeRow"
        icon: "paintbrush"
        title: "settings.appearance"
        value: section.themes[section.vm.themeIndex]
        SettingsPicker {
            objectName: "themePicker"
            width: 160
            model: section.themes
            selectedIndex: section.vm.themeIndex
            onPicked: index => section.vm.themeIndex = index
        }
    }
}
