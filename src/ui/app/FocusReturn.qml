import QtQuick
import QtQuick.Templates as T

// Hands the keyboard back, when a popup has closed, to the control that had
// it when the popup opened, with its ring if it showed one: Tab goes on from
// there instead of from the top of the window.
QtObject {
    id: keeper
    // Any popup: a sheet, an alert, a menu.
    required property T.Popup popup
    property Item item: null
    property bool visual: false

    readonly property Connections watcher: Connections {
        target: keeper.popup
        function onAboutToShow() {
            const host = keeper.popup.parent
            keeper.item = host ? host.Window.activeFocusItem : null
            keeper.visual = keeper.item !== null && keeper.item.visualFocus === true
        }
        function onClosed() {
            const item = keeper.item
            keeper.item = null
            if (!item || !item.visible || !item.enabled)
                return
            const reason = keeper.visual ? Qt.TabFocusReason : Qt.OtherFocusReason
            item.forceActiveFocus(reason)
            // The popup may have handed it back already, for another reason.
            if (item.focusReason !== undefined)
                item.focusReason = reason
        }
    }
}
