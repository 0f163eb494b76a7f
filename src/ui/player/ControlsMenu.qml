import QtQuick
import QtQuick.Controls
import Kalvane

// The dark pull-down menu of the transport bar's buttons.
Menu {
    id: menu
    palette.window: "#1E2027"
    palette.windowText: "white"
    palette.text: "white"
    palette.buttonText: "white"
    palette.highlight: "#0A84FF"
    palette.highlightedText: "white"
    palette.mid: Qt.rgba(1, 1, 1, 0.15)
    // Hovered and pressed entries: a light tint, so white text stays legible.
    palette.light: Qt.rgba(1, 1, 1, 0.12)
    palette.midlight: Qt.rgba(1, 1, 1, 0.2)

    // An entry that opens a sheet does so once the menu has gone: the menu
    // first hands the keyboard back to its button, which the sheet then
    // takes and hands back in turn when it closes. So does a choice that
    // remakes the menu's entries (one removed while it is being triggered
    // would leave the menu open).
    property var pendingAction: null
    function whenClosed(action) {
        pendingAction = action
        if (!visible)
            Qt.callLater(runPending)
    }
    function runPending() {
        const action = pendingAction
        pendingAction = null
        if (action)
            action()
    }
    onClosed: Qt.callLater(runPending)

    // Opens under `button`, or above it when the window has no room below
    // (the transport bar sits at the bottom of the video).
    function openFrom(button) {
        const bottom = button.mapToItem(null, 0, button.height).y
        const room = button.Window.height - bottom - 4
        popup(button, 0, room >= implicitHeight ? button.height + 4 : -implicitHeight - 4)
    }
    background: Rectangle {
        implicitWidth: 280
        radius: 8
        color: "#1E2027"
        border.color: Qt.rgba(1, 1, 1, 0.12)
    }
}
