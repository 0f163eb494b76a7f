import QtQuick
import QtQuick.Controls

// Hands the keyboard back, when a file, folder or colour dialog has closed,
// to the control that had it before the dialog opened, with its ring if it
// showed one: Tab goes on from there instead of from the top of the window.
// The dialog's own controls live in the window's overlay, so the last
// control outside it that had the keyboard is the one that opened it.
Item {
    id: keeper
    required property QtObject dialog
    visible: false
    property Item item: null
    property bool visual: false
    readonly property Item focused: Window.activeFocusItem

    function inOverlay(it) {
        for (let p = it; p; p = p.parent)
            if (p === keeper.Overlay.overlay)
                return true
        return false
    }
    onFocusedChanged: {
        if (!focused || keeper.dialog.visible || inOverlay(focused))
            return
        item = focused
        visual = focused.visualFocus === true
    }
    function giveBack() {
        const it = keeper.item
        if (!it || !it.visible || !it.enabled || keeper.dialog.visible)
            return
        // An alert the dialog's answer opened keeps the keyboard.
        const now = keeper.focused
        if (now && now.visible && inOverlay(now))
            return
        const reason = keeper.visual ? Qt.TabFocusReason : Qt.OtherFocusReason
        it.forceActiveFocus(reason)
        if (it.focusReason !== undefined)
            it.focusReason = reason
    }
    Connections {
        target: keeper.dialog
        // After the dialog's own hand-over of the keyboard as it closes.
        function onVisibleChanged() {
            if (!keeper.dialog.visible)
                Qt.callLater(keeper.giveBack)
        }
    }
}
