import QtQuick
import QtQuick.Controls

// Hands the keyboard back, when a file, folder or colour dialog has closed,
// to the control that had it before the dialog opened, with its ring if it
// showed one: Tab goes on from there instead of from the top of the window.
// The dialog's own controls live in the window's overlay, so the last
// control outside it that had the keyboard is the one that opened it; a
// control in a sheet (itself on the overlay) is caught as the dialog opens,
// before the dialog takes the keyboard.
Item {
    id: keeper
    required property QtObject dialog
    visible: false
    property Item item: null
    property bool visual: false
    property Item opener: null
    property bool openerVisual: false
    readonly property Item focused: Window.activeFocusItem

    // The popup on the overlay that holds `it`, or null outside the overlay.
    function overlayChild(it) {
        for (let p = it; p; p = p.parent)
            if (p.parent === keeper.Overlay.overlay)
                return p
        return null
    }
    function inOverlay(it) {
        return overlayChild(it) !== null
    }
    onFocusedChanged: {
        if (!focused || keeper.dialog.visible || inOverlay(focused))
            return
        item = focused
        visual = focused.visualFocus === true
    }
    function giveBack() {
        let it = keeper.item
        let visual = keeper.visual
        // A menu entry that opened the dialog has gone with its menu.
        if (keeper.opener && keeper.opener.visible && keeper.opener.enabled) {
            it = keeper.opener
            visual = keeper.openerVisual
        }
        keeper.opener = null
        if (!it || !it.visible || !it.enabled || keeper.dialog.visible)
            return
        // An alert the dialog's answer opened keeps the keyboard.
        const now = keeper.focused
        if (now && now.visible && now !== it && inOverlay(now) && overlayChild(now) !== overlayChild(it))
            return
        const reason = visual ? Qt.TabFocusReason : Qt.OtherFocusReason
        it.forceActiveFocus(reason)
        if (it.focusReason !== undefined)
            it.focusReason = reason
    }
    Connections {
        target: keeper.dialog
        // After the dialog's own hand-over of the keyboard as it closes.
        function onVisibleChanged() {
            if (keeper.dialog.visible) {
                const f = keeper.focused
                keeper.opener = f
                keeper.openerVisual = f !== null && f.visualFocus === true
            } else {
                Qt.callLater(keeper.giveBack)
            }
        }
    }
}
