import QtQuick
import QtQuick.Controls
import Kalvane

// Registry in memory against the stored list, with a few repair buttons.
Column {
    id: panel
    objectName: "diagnosticsPanel"
    property var vm
    spacing: 8

    function toneColor(tone) {
        return tone === "green" ? ScreenPalette.green
             : tone === "orange" ? ScreenPalette.orange
             : tone === "red" ? ScreenPalette.red : Theme.text
    }

    Text {
        text: Lang.revision, Lang.localized("debug.title")
        textFormat: Text.PlainText
        color: ScreenPalette.yellow
        font.pixelSize: 11
        font.bold: true
    }

    Rectangle {
        width: Math.max(lines.implicitWidth + 16, Math.min(panel.width, 360))
        height: lines.implicitHeight + 16
        radius: 6
        color: ScreenPalette.hairline(Theme.dark, 0.04)
        Column {
            id: lines
            x: 8; y: 8
            spacing: 4
            Repeater {
                model: panel.vm ? panel.vm.diagnosticLines : []
                delegate: Text {
                    required property var modelData
                    objectName: "diagnosticLine"
                    text: modelData.text
                    textFormat: Text.PlainText
                    color: panel.toneColor(modelData.tone)
                    font.pixelSize: 11
                }
            }
        }
    }

    component DiagButton: AbstractButton {
        id: b
        property color tint: ScreenPalette.blue
        hoverEnabled: true
        implicitWidth: t.implicitWidth + 20
        implicitHeight: t.implicitHeight + 8
        FocusRing { radius: 6 }
        background: Rectangle { radius: 4; color: ScreenPalette.alpha(b.tint, b.hovered ? 0.2 : 0.1) }
        contentItem: Text {
            id: t
            text: b.text
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            color: b.tint
            font.pixelSize: 11
        }
    }

    Row {
        spacing: 10
        DiagButton {
            objectName: "diagEnableAutoConnect"
            visible: panel.vm && panel.vm.showEnableAutoConnect
            tint: ScreenPalette.orange
            text: Lang.revision, Lang.localized("debug.enable_autoconnect")
            onClicked: panel.vm.enableAutoConnect()
        }
        DiagButton {
            objectName: "diagTestAll"
            tint: ScreenPalette.blue
            enabled: panel.vm && panel.vm.testAllEnabled
            opacity: enabled ? 1 : 0.5
            text: Lang.revision, Lang.localized("debug.test_all")
            onClicked: panel.vm.testAll()
        }
        DiagButton {
            objectName: "diagRefresh"
            tint: ScreenPalette.green
            text: Lang.revision, Lang.localized("debug.refresh")
            onClicked: panel.vm.reloadServers()
        }
        DiagButton {
            objectName: "diagDump"
            tint: ScreenPalette.purple
            text: Lang.revision, Lang.localized("debug.dump")
            onClicked: panel.vm.dumpStoredServers()
        }
    }
}
