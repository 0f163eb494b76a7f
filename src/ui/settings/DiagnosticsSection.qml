import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kalvane

// Summaries of the player, the formats, subtitles, parental control and the
// servers, each in an alert.
SettingsSection {
    id: section
    objectName: "diagnosticsSection"
    property DiagnosticsModel model
    property ServerTestingModel testing
    property SettingsAlert alert
    title: "diagnostics.title"
    icon: "stethoscope"

    component DiagnosticsButton: Button {
        id: button
        property string symbol
        property string labelKey
        property color tint: Theme.text
        Layout.fillWidth: true
        Layout.topMargin: 4
        Layout.bottomMargin: 4
        contentItem: RowLayout {
            spacing: 8
            TintedIcon { symbol: button.symbol; color: button.tint }
            Text {
                Layout.fillWidth: true
                text: Lang.revision, Lang.localized(button.labelKey)
                textFormat: Text.PlainText
                font.pixelSize: 13
                color: Theme.text
            }
        }
    }

    DiagnosticsButton {
        objectName: "playerTestButton"
        symbol: "wand.and.stars"
        labelKey: "diagnostics.test_player"
        onClicked: section.alert.inform(Lang.localized("player.test"), Lang.localized("player.test_info"))
    }
    DiagnosticsButton {
        objectName: "formatsButton"
        symbol: "list.bullet.clipboard"
        labelKey: "diagnostics.supported_formats"
        onClicked: section.alert.inform(Lang.localized("player.supported_formats"), Lang.localized("player.formats_info"))
    }
    DiagnosticsButton {
        objectName: "subtitleDiagnosticsButton"
        symbol: "captions.bubble"
        labelKey: "diagnostics.subtitle"
        tint: Theme.accent
        onClicked: section.alert.inform(Lang.localized("subtitle.diagnostics"), section.model.subtitleDiagnosticsText(),
                                        "subtitle.reload", () => section.model.reloadSubtitle())
    }
    DiagnosticsButton {
        objectName: "parentalDiagnosticsButton"
        symbol: "lock.shield"
        labelKey: "diagnostics.parental"
        tint: Theme.warning
        onClicked: section.alert.inform(Lang.localized("parental.diagnostics"), section.model.parentalDiagnosticsText())
    }
    DiagnosticsButton {
        objectName: "serverDiagnosticsButton"
        visible: section.model.hasServers
        symbol: "server.rack"
        labelKey: "diagnostics.server"
        tint: Theme.accent
        onClicked: section.alert.inform(Lang.localized("server.diagnostics"), section.model.serverDiagnosticsText(),
                                        "server.test_now", () => section.testing.runManualServerTest())
    }
}
