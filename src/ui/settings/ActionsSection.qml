import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kalvane

// Reset to defaults (after the user confirms) and apply.
ColumnLayout {
    id: section
    objectName: "actionsSection"
    property SettingsViewModel vm
    property SettingsAlert alert
    spacing: 12
    Layout.topMargin: 20

    Button {
        objectName: "resetButton"
        FocusRing {}
        Layout.fillWidth: true
        // A reset loses every choice on the page: ask first.
        onClicked: section.alert.confirm(Lang.localized("settings.reset"),
                                         Lang.localized("settings.reset_confirm_message"),
                                         "settings.reset", () => section.vm.resetToDefaults(), true)
        contentItem: RowLayout {
            Item { Layout.fillWidth: true }
            TintedIcon { symbol: "arrow.counterclockwise"; color: Theme.danger }
            Text {
                text: Lang.revision, Lang.localized("settings.reset")
                textFormat: Text.PlainText
                font.pixelSize: 13
                color: Theme.danger
            }
            Item { Layout.fillWidth: true }
        }
    }
    AbstractButton {
        objectName: "applyButton"
        FocusRing {}
        Layout.fillWidth: true
        implicitHeight: 36
        onClicked: section.vm.saveSettings()
        background: Rectangle { radius: 8; color: parent.down ? Qt.darker(Theme.accent, 1.2) : Theme.accent }
        contentItem: RowLayout {
            Item { Layout.fillWidth: true }
            TintedIcon { symbol: "checkmark.circle.fill"; color: "white" }
            Text {
                text: Lang.revision, Lang.localized("settings.apply")
                textFormat: Text.PlainText
                font.pixelSize: 13
                font.bold: true
                color: "white"
            }
            Item { Layout.fillWidth: true }
        }
    }
}
