import QtQuick
import Kalvane

// The version and the build.
SettingsSection {
    id: section
    objectName: "aboutSection"
    property SettingsViewModel vm
    title: "about.title"
    icon: "info.circle"

    SettingsRow {
        objectName: "versionRow"
        icon: "app"
        title: "about.version"
        value: section.vm.appVersion
    }
    SettingsRow {
        objectName: "buildRow"
        icon: "calendar"
        title: "about.build"
        value: section.vm.appBuild
    }
}
