import QtQuick
import QtQuick.Controls

// Scrolls a flickable so that the control inside it that takes the keyboard
// is in its visible part: Tab may land on a control scrolled out of sight.
// A click leaves the view where it is.
Item {
    id: keeper
    property Flickable flickable
    property real margin: 16
    readonly property Item focused: Window.activeFocusItem
    onFocusedChanged: reveal()

    function reveal() {
        const item = focused
        if (!flickable || !item || item.focusReason === Qt.MouseFocusReason)
            return
        const content = flickable.contentItem
        let up = item
        while (up && up !== content)
            up = up.parent
        if (!up)
            return
        const box = item.mapToItem(content, 0, 0, item.width, item.height)
        const view = flickable.height
        let y = flickable.contentY
        if (box.y - margin < y)
            y = box.y - margin
        else if (box.y + box.height + margin > y + view)
            y = Math.min(box.y - margin, box.y + box.height + margin - view)
        y = Math.max(0, Math.min(y, flickable.contentHeight - view))
        if (y !== flickable.contentY)
            flickable.contentY = y
    }
}
