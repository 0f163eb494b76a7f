import QtQuick
import QtQuick.Controls
import Kalvane

// The small cast pill of the player panel. A click with no devices listed
// and no scan running starts a scan at once, then opens the device list.
AbstractButton {
    id: button
    property var castManager: CastService
    property bool showingPopover: false
    readonly property bool casting: castManager ? castManager.isCasting : false
    // The "Casting" label is dropped where the pill has no room for it.
    property bool labelAllowed: true
    // The pill's width with its label, whether or not the label shows.
    readonly property real castingWidth: castIcon.size + row.spacing + castLabel.implicitWidth + 20

    implicitWidth: row.implicitWidth + 20
    implicitHeight: row.implicitHeight + 12
    hoverEnabled: true
    // Tab reaches it; a click leaves the keyboard where it was. Return,
    // Enter and Space open or close the list at once.
    focusPolicy: Qt.TabFocus
    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space) {
            event.accepted = true
            if (!event.isAutoRepeat)
                button.toggle(true)
        }
    }

    // When the press on the button itself closed the list, the click that
    // follows must not open it again.
    property double closedAt: 0

    onClicked: toggle(false)
    function toggle(byKeys) {
        if (!byKeys && !showingPopover && Date.now() - closedAt < 300)
            return
        if (castManager && !castManager.isScanning && castManager.count === 0)
            castManager.startScanning()
        showingPopover = !showingPopover
    }
    onShowingPopoverChanged: {
        if (showingPopover) {
            // Above the pill, or below it when the window has no room above.
            popover.above = button.mapToItem(null, 0, 0).y - 6 - popover.implicitHeight >= 0
            popover.open()
        } else {
            popover.close()
        }
    }

    background: Rectangle {
        radius: 6
        FocusRing { target: parent; shown: button.visualFocus }
        color: button.casting ? ScreenPalette.alpha(Theme.accent, 0.2) : Qt.rgba(1, 1, 1, button.hovered ? 0.22 : 0.15)
    }
    contentItem: Item {
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 4
            TintedIcon {
                id: castIcon
                objectName: "compactCastIcon"
                property string shown: button.casting ? "tv.fill" : "tv.outline"
                symbol: shown
                size: 12
                color: button.casting ? Theme.accent : "white"
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                id: castLabel
                objectName: "compactCastLabel"
                visible: button.casting && button.labelAllowed
                text: Lang.revision, Lang.localized("cast.casting")
                textFormat: Text.PlainText
                font.pixelSize: 11
                font.weight: Font.Medium
                color: Theme.accent
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }

    Popup {
        id: popover
        objectName: "compactCastPopover"
        x: (button.width - width) / 2
        // From the implicit height: the height itself follows the placement.
        property bool above: true
        y: above ? -implicitHeight - 6 : button.height + 6
        padding: 0
        closePolicy: Popup.CloseOnPressOutsideParent | Popup.CloseOnEscape
        // It takes the keyboard while open; the pill has it back on close.
        focus: true
        property bool byKeys: false
        onAboutToShow: byKeys = button.visualFocus
        onOpened: deviceList.takeKeys(byKeys)
        FocusReturn { popup: popover }
        onClosed: {
            if (button.showingPopover)
                button.closedAt = Date.now()
            button.showingPopover = false
        }
        background: Rectangle { color: Theme.surface; radius: 10; border.color: Theme.separator; clip: true }
        contentItem: CastDeviceListView {
            id: deviceList
            focus: true
            castManager: button.castManager
        }
    }
}
