import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Kalvane

ApplicationWindow {
    id: mainWindow
    width: 1280
    height: 800
    // The sidebar, the browser and the player panel side by side still fit.
    minimumWidth: 1024
    minimumHeight: 640
    visible: true
    title: "Kalvane"
    color: Theme.background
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
    palette.mid: Theme.textSecondary
    palette.dark: Theme.textSecondary
    palette.shadow: "black"
    palette.placeholderText: Theme.textSecondary
    palette.toolTipBase: Theme.surfaceRaised
    palette.toolTipText: Theme.text

    // Other top-level windows (detached player, picture in picture, settings)
    // would keep the app running with no way back to it. While something
    // records, the user is asked first.
    property bool quitConfirmed: false
    onClosing: function(close) {
        if (!quitConfirmed && recordingQuit.isRecording) {
            close.accepted = false
            quitDialog.open()
            return
        }
        Qt.quit()
    }
    RecordingIndicatorModel { id: recordingQuit }
    Dialog {
        id: quitDialog
        objectName: "quitWhileRecordingDialog"
        anchors.centerIn: Overlay.overlay
        modal: true
        width: Math.min(420, mainWindow.width - 40)
        title: Lang.revision, Lang.localized("rec.quit_title")
        Text {
            width: quitDialog.availableWidth
            text: Lang.revision, recordingQuit.quitQuestion
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.text
        }
        footer: DialogButtonBox {
            Button {
                objectName: "quitKeepRecording"
                text: Lang.revision, Lang.localized("rec.quit_cancel")
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
                onClicked: quitDialog.close()
            }
            Button {
                objectName: "quitStopAndQuit"
                text: Lang.revision, Lang.localized("rec.quit_confirm")
                DialogButtonBox.buttonRole: DialogButtonBox.DestructiveRole
                onClicked: {
                    quitDialog.close()
                    mainWindow.quitConfirmed = true
                    recordingQuit.stopAllAndQuit()
                }
            }
        }
    }

    // The root screen is made under the splash once the splash is on
    // screen: made before it, its building and its first drawing held the
    // window's first frame back.
    property bool splashShown: false
    Connections {
        target: mainWindow
        enabled: !mainWindow.splashShown
        function onFrameSwapped() { mainWindow.splashShown = true }
    }

    Item {
        id: rootContent
        objectName: "rootContent"
        anchors.fill: parent

        Loader {
            id: rootScreen
            objectName: "rootScreen"
            anchors.fill: parent
            active: mainWindow.splashShown
            sourceComponent: App.showsMainView ? mainViewComponent : startScreenComponent
            // A switch fades the new screen in; the first one is drawn at
            // once, under the splash.
            onLoaded: if (!App.isInitializing) fadeIn.restart()
            NumberAnimation { id: fadeIn; target: rootScreen; property: "opacity"; from: 0; to: 1; duration: 300; easing.type: Easing.InOutQuad }
        }

        // Stored data that could not be read was set aside: say so once.
        Rectangle {
            objectName: "settingsNotice"
            visible: !App.isInitializing && App.settingsNotice.length > 0
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 16 }
            height: noticeRow.implicitHeight + 20
            radius: 10
            color: Qt.rgba(Theme.warning.r, Theme.warning.g, Theme.warning.b, 0.92)
            z: 1

            Row {
                id: noticeRow
                anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 14 }
                spacing: 12
                Text {
                    width: parent.width - okButton.width - parent.spacing
                    anchors.verticalCenter: parent.verticalCenter
                    text: App.settingsNotice
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: "black"
                    font.pixelSize: 13
                }
                Button {
                    id: okButton
                    anchors.verticalCenter: parent.verticalCenter
                    text: Lang.revision, Lang.localized("general.ok")
                    onClicked: App.dismissSettingsNotice()
                }
            }
        }

        Splash {
            objectName: "splash"
            anchors.fill: parent
            visible: App.isInitializing
        }

        // Asks for the PIN of a locked category, above everything else, open
        // sheets and alerts included.
        PINOverlayView { objectName: "pinOverlay" }

        Component.onCompleted: App.firstAppearance()
    }

    Component { id: startScreenComponent; ServerSelectionView {} }
    Component { id: mainViewComponent; CinematicMainView {} }

    SettingsWindow { id: settingsWindow }

    // The one subtitle file dialog: the controls of every player place ask
    // the subtitle manager for it.
    SubtitleFilePanel { objectName: "subtitleFilePanel" }

    // From any window of the app, whichever of them the desktop last
    // activated; the settings window comes to the front with the keyboard.
    Shortcut {
        objectName: "settingsShortcut"
        sequences: [StandardKey.Preferences, "Ctrl+,"]
        context: Qt.ApplicationShortcut
        onActivated: settingsWindow.present()
    }
}
