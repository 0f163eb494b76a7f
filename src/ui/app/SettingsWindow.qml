import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Window
import Kalvane

// The settings window (Ctrl+,): a fresh settings screen each time it is
// shown, closed when the screen asks. A reset is confirmed after closing.
Window {
    id: window
    objectName: "settingsWindow"
    width: 720
    height: 760
    minimumWidth: 560
    minimumHeight: 480
    title: Lang.revision, Lang.localized("settings.title")
    color: Theme.background
    readonly property Item view: loader.item

    function present() {
        window.show()
        window.raise()
        window.requestActivate()
    }
    // The controls, their menus and dialogs follow the app's theme, not the
    // desktop's palette.
    palette.window: Theme.surface
    palette.windowText: Theme.text
    palette.base: Theme.surface
    palette.alternateBase: Theme.surfaceRaised
    palette.text: Theme.text
    palette.button: Theme.surfaceRaised
    palette.buttonText: Theme.text
    palette.brightText: Theme.text
    palette.highlight: Theme.accent
    // Drawn on `light` by the menus' current item.
    palette.highlightedText: Theme.text
    palette.light: Theme.surfaceRaised
    palette.midlight: Qt.lighter(Theme.surfaceRaised, Theme.dark ? 1.3 : 0.92)
    // Fills a pressed button and a menu's box while its menu is open: a light
    // grey there put white text on a light box in the dark theme.
    palette.mid: Theme.dark ? Qt.lighter(Theme.surfaceRaised, 1.7) : Theme.textSecondary
    palette.dark: Theme.textSecondary
    palette.shadow: "black"
    palette.placeholderText: Theme.textSecondary
    palette.toolTipBase: Theme.surfaceRaised
    palette.toolTipText: Theme.text

    Loader {
        id: loader
        objectName: "settingsLoader"
        anchors.fill: parent
        focus: true
        active: window.visible
        sourceComponent: SettingsView {
            onCloseRequested: window.close()
            onResetDone: resetNotice.show()
        }
    }

    // Escape closes the window (unsaved record edits are dropped, as with
    // any other close); an open sheet, alert or menu closes first.
    readonly property bool popupOpen: {
        const overlay = loader.Overlay.overlay
        if (!overlay)
            return false
        for (let i = 0; i < overlay.children.length; ++i)
            if (overlay.children[i].visible)
                return true
        return false
    }
    Shortcut {
        sequences: [StandardKey.Cancel]
        enabled: window.visible && !window.popupOpen
        onActivated: window.close()
    }

    // The reset's confirmation, shown once the settings window has closed.
    Window {
        id: resetNotice
        objectName: "settingsResetNotice"
        transientParent: null
        flags: Qt.Dialog
        modality: Qt.ApplicationModal
        width: 380
        height: noticeColumn.implicitHeight + 40
        title: Lang.revision, Lang.localized("settings.reset_title")
        color: Theme.surface

        ColumnLayout {
            id: noticeColumn
            anchors { fill: parent; margins: 20 }
            spacing: 12
            Text {
                text: Lang.revision, Lang.localized("settings.reset_title")
                textFormat: Text.PlainText
                font.pixelSize: 15
                font.bold: true
                color: Theme.text
                Layout.fillWidth: true
            }
            Text {
                text: Lang.revision, Lang.localized("settings.reset_message")
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: 13
                color: Theme.textSecondary
                Layout.fillWidth: true
            }
            Button {
                objectName: "settingsResetOk"
                Layout.alignment: Qt.AlignRight
                text: Lang.revision, Lang.localized("general.ok")
                onClicked: resetNotice.close()
            }
        }
    }
}
