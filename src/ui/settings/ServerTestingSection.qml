import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kalvane

// Automatic server tests, the last run, a manual run and its progress.
SettingsSection {
    id: section
    objectName: "serverTestingSection"
    property ServerTestingModel model
    property SettingsAlert alert
    readonly property int total: ServerManager.serverCount
    readonly property color availabilityColor: model.availabilityColor === "green" ? Theme.success
                                               : model.availabilityColor === "orange" ? Theme.warning : Theme.danger
    title: "server.testing"
    icon: "server.rack"

    function confirmTest() {
        alert.confirm(Lang.localized("server.test_all"), Lang.localized("server.test_confirm"), "server.test_now",
                      () => section.model.runManualServerTest())
    }
    function confirmClearCache() {
        alert.confirm(Lang.localized("settings.cache.clear"), Lang.localized("settings.cache.clear_message"),
                      "settings.cache.clear_confirm", () => section.model.clearTestCacheAndRetest(), true)
    }
    function confirmClearFlag() {
        alert.confirm(Lang.localized("server.disconnect.clear"), Lang.localized("server.disconnect.clear_message"),
                      "server.disconnect.clear_flag", () => {
                          section.model.clearManualDisconnectFlag()
                          section.alert.inform(Lang.localized("server.disconnect.cleared"),
                                               Lang.localized("server.disconnect.cleared_message"))
                      })
    }

    SettingsRow {
        objectName: "autoTestRow"
        icon: "bolt.circle"
        title: "server.auto_test"
        value: "server.auto_test_desc"
        ToggleSwitch {
            objectName: "autoTestSwitch"
            checked: SettingsManager.autoTestServers
            onToggled: section.model.setAutoTestServers(checked)
        }
    }
    SettingsRow {
        objectName: "cacheDurationRow"
        visible: SettingsManager.autoTestServers
        icon: "clock"
        title: "server.cache_duration"
        value: section.model.cacheDurationText
        SettingsPicker {
            width: 120
            model: section.model.cacheDurationLabels
            selectedIndex: section.model.cacheDurationValues.indexOf(SettingsManager.testCacheDuration)
            onPicked: index => SettingsManager.testCacheDuration = section.model.cacheDurationValues[index]
        }
    }
    SettingsRow {
        objectName: "timeoutRow"
        visible: SettingsManager.autoTestServers
        icon: "hourglass"
        title: "server.timeout"
        value: Lang.revision, SettingsManager.testTimeout + " " + Lang.localized("server.seconds")
        SettingsPicker {
            width: 100
            model: section.model.timeoutLabels
            selectedIndex: section.model.timeoutValues.indexOf(SettingsManager.testTimeout)
            onPicked: index => SettingsManager.testTimeout = section.model.timeoutValues[index]
        }
    }
    SettingsRow {
        objectName: "notificationsRow"
        visible: SettingsManager.autoTestServers
        icon: "bell"
        title: "server.notifications"
        value: "server.notifications_desc"
        ToggleSwitch {
            checked: SettingsManager.showTestNotifications
            onToggled: SettingsManager.showTestNotifications = checked
        }
    }
    SettingsRow {
        objectName: "clearCacheRow"
        visible: SettingsManager.autoTestServers
        icon: "trash"
        title: "server.clear_cache"
        value: "server.clear_cache_desc"
        PillButton {
            objectName: "clearCacheButton"
            tint: Theme.warning
            text: Lang.revision, Lang.localized("server.clear")
            enabled: !ServerManager.isLoadingTests
            onClicked: section.confirmClearCache()
        }
    }

    // Status rows, straight in the card: a column of their own kept the
    // height it had before the rows showed, and the rows below ran over it.
    SettingsRow {
        objectName: "lastTestRow"
        visible: section.model.lastTestText.length > 0
        icon: "calendar"
        title: "server.last_test"
        value: section.model.lastTestText
        Text {
            text: Lang.revision, Lang.format("server.available_count", [ServerManager.availableServers, section.total])
            textFormat: Text.PlainText
            font.pixelSize: 11
            color: section.availabilityColor
        }
    }
    SettingsRow {
        objectName: "manualDisconnectRow"
        visible: ServerManager.userDidManualDisconnect
        icon: "power.circle"
        title: "server.manual_disconnect"
        value: "server.auto_disabled"
        PillButton {
            objectName: "clearFlagButton"
            tint: Theme.warning
            text: Lang.revision, Lang.localized("server.clear")
            onClicked: section.confirmClearFlag()
        }
    }
    SettingsRow {
        objectName: "statusSummaryRow"
        visible: section.total > 0
        icon: "chart.bar"
        title: "server.status_summary"
        Column {
            spacing: 2
            Text {
                anchors.right: parent.right
                text: Lang.revision, ServerManager.availableServers + " " + Lang.localized("server.available")
                textFormat: Text.PlainText
                font.pixelSize: 11
                color: Theme.success
            }
            Text {
                anchors.right: parent.right
                text: Lang.revision, Lang.format("server.unavailable", [section.total - ServerManager.availableServers])
                textFormat: Text.PlainText
                font.pixelSize: 11
                color: Theme.danger
            }
        }
    }

    SettingsRow {
        objectName: "manualTestRow"
        visible: section.total > 0
        icon: "arrow.clockwise"
        title: "server.manual_test"
        value: "server.test_now_desc"
        PillButton {
            objectName: "testNowButton"
            padY: 6
            text: Lang.revision, Lang.localized("server.test_now")
            enabled: !section.model.isTestingAllServers && !ServerManager.isLoadingTests
            onClicked: section.confirmTest()
        }
    }

    ColumnLayout {
        objectName: "testProgressBlock"
        visible: section.model.isTestingAllServers || ServerManager.isLoadingTests
        Layout.fillWidth: true
        Layout.topMargin: 8
        spacing: 8
        RowLayout {
            Layout.fillWidth: true
            BusyIndicator { running: parent.visible; implicitWidth: 22; implicitHeight: 22 }
            Text {
                objectName: "testMessage"
                text: Lang.revision, section.model.testMessage.length > 0 ? section.model.testMessage
                                                                          : Lang.localized("server.testing")
                textFormat: Text.PlainText
                font.pixelSize: 11
                color: Theme.text
            }
            Item { Layout.fillWidth: true }
            Text {
                objectName: "testPercent"
                visible: section.model.testProgress > 0
                text: Math.floor(section.model.testProgress * 100) + "%"
                font.pixelSize: 11
                color: Theme.accent
            }
        }
        ProgressBar {
            objectName: "testProgressBar"
            visible: section.model.testProgress > 0
            Layout.fillWidth: true
            implicitHeight: 6
            from: 0
            to: 1
            value: section.model.testProgress
        }
    }
}
