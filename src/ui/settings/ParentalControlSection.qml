import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kalvane

// A summary of parental control and the way to its screen and PIN pad.
SettingsSection {
    id: section
    objectName: "parentalSection"
    property var parental: ParentalControlManager
    signal openParentalSettings()
    signal openChangePIN()
    title: "parental.title"
    icon: "lock.shield"

    SettingsRow {
        objectName: "parentalStatusRow"
        icon: section.parental.isEnabled ? "checkmark.shield.fill" : "shield.slash"
        title: "parental.status"
        value: section.parental.isEnabled ? "parental.active" : "parental.disabled"
    }
    AbstractButton {
        objectName: "parentalConfigureButton"
        FocusRing {}
        Layout.fillWidth: true
        Layout.topMargin: 4
        Layout.bottomMargin: 4
        implicitHeight: 28
        hoverEnabled: true
        onClicked: section.openParentalSettings()
        contentItem: RowLayout {
            Text {
                text: Lang.revision, Lang.localized("parental.configure")
                textFormat: Text.PlainText
                font.pixelSize: 14
                color: Theme.text
            }
            Item { Layout.fillWidth: true }
            TintedIcon { symbol: "chevron.right"; size: 12; color: Theme.textSecondary }
        }
    }
    Button {
        objectName: "parentalChangePinButton"
        visible: section.parental.isEnabled
        Layout.topMargin: 4
        text: Lang.revision, Lang.localized("parental.change_pin")
        onClicked: section.openChangePIN()
    }
    RowLayout {
        objectName: "parentalBlockedRow"
        visible: section.parental.isEnabled
        Layout.fillWidth: true
        Layout.topMargin: 8
        TintedIcon { symbol: "folder.badge.minus"; color: Theme.warning }
        Text {
            objectName: "parentalBlockedCount"
            // Blocked series categories are not counted here.
            text: Lang.revision, Lang.format("parental.blocked_count",
                                             [section.parental.blockedLiveCount + section.parental.blockedVODCount])
            textFormat: Text.PlainText
            font.pixelSize: 11
            color: Theme.dark ? Qt.rgba(1, 1, 1, 0.3) : Qt.rgba(0, 0, 0, 0.3)
        }
        Item { Layout.fillWidth: true }
    }
}
