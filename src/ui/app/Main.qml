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
        if (!quitConfirmed && windowParts.item && windowParts.item.isRecording) {
            close.accepted = false
            windowParts.item.askBeforeQuitting()
            return
        }
        Qt.quit()
    }

    // Only the splash is part of the window's first frame. The root screen
    // and the window's other parts are made, and their files compiled, once
    // that frame has been handed to the render thread, so that they are
    // built while it draws the splash rather than before.
    property bool splashShown: false
    Connections {
        target: mainWindow
        enabled: !mainWindow.splashShown
        function onAfterAnimating() { Qt.callLater(() => { mainWindow.splashShown = true }) }
    }

    // The quit question, the settings window, the subtitle file dialog and
    // the settings shortcut.
    Loader {
        id: windowParts
        objectName: "windowParts"
        active: rootScreen.status === Loader.Ready
        // Made beside the first screen's first frame, not before it.
        asynchronous: true
        source: "MainWindowParts.qml"
    }

    // The first screen's files are compiled in the background while the
    // window's first frame is drawn (the window's thread waits for that
    // frame), so that making the screen after it waits less for them.
    readonly property string rootScreenFile: App.showsMainView ? "../main/CinematicMainView.qml" : "../servers/ServerSelectionView.qml"
    property Component firstScreenComponent: null
    Component.onCompleted: firstScreenComponent = Qt.createComponent(rootScreenFile, Component.Asynchronous)

    // The main view's files are compiled in the background once the start
    // screen is up, so that Connect does not wait for them.
    property Component mainViewComponent: null
    Connections {
        target: App
        enabled: mainWindow.mainViewComponent === null
        function onIsInitializingChanged() {
            if (!App.isInitializing && mainWindow.mainViewComponent === null)
                mainWindow.mainViewComponent = Qt.createComponent("../main/CinematicMainView.qml", Component.Asynchronous)
        }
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
            source: mainWindow.rootScreenFile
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
        Loader {
            objectName: "pinOverlay"
            anchors.fill: parent
            z: 9999
            active: rootScreen.status === Loader.Ready
            asynchronous: true
            source: "../parental/PINOverlayView.qml"
        }

        Component.onCompleted: App.firstAppearance()
    }

}
