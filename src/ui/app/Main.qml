import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Kalvane

ApplicationWindow {
    id: mainWindow
    width: 1280
    height: 800
    visible: true
    title: "Kalvane"
    color: Theme.background

    Item {
        id: rootContent
        objectName: "rootContent"
        anchors.fill: parent

        Loader {
            id: rootScreen
            objectName: "rootScreen"
            anchors.fill: parent
            sourceComponent: App.showsMainView ? mainViewComponent : startScreenComponent
            onSourceComponentChanged: fadeIn.restart()
            NumberAnimation { id: fadeIn; target: rootScreen; property: "opacity"; from: 0; to: 1; duration: 300; easing.type: Easing.InOutQuad }
        }

        Splash {
            objectName: "splash"
            anchors.fill: parent
            visible: App.isInitializing
        }

        Component.onCompleted: App.firstAppearance()
    }

    Component { id: startScreenComponent; ServerSelectionView {} }
    Component { id: mainViewComponent; CinematicMainView {} }

    SettingsWindow { id: settingsWindow }

    Shortcut {
        sequences: [StandardKey.Preferences, "Ctrl+,"]
        onActivated: settingsWindow.show()
    }
}
