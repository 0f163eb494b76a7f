import QtQuick
import QtQuick.Controls
import Kalvane

// The 32×32 cast button of the player controls. Opening it with no devices
// listed and no scan running starts a scan 0.2 s later; clicking while its
// list is open only closes it. The list opens below the button, or above it
// when the window has no room below (the controls sit at the video's bottom).
Item {
    id: view
    property var castManager: CastService
    property int scanDelayMs: 200
    readonly property bool casting: castManager ? castManager.isCasting : false
    readonly property bool popoverShown: popover.opened || popover.visible

    width: 32
    height: 32
    implicitWidth: 32
    implicitHeight: 32

    function togglePopover() {
        if (popover.visible) {
            popover.close()
            return
        }
        if (castManager && !castManager.isScanning && castManager.count === 0)
            delayedScan.restart()
        const top = view.mapToItem(null, 0, 0).y
        const roomBelow = view.Window.height - (top + view.height + 6)
        popover.y = roomBelow < popover.height && top - 6 - popover.height >= 0 ? -popover.height - 6
                                                                                : view.height + 6
        popover.open()
    }

    Timer {
        id: delayedScan
        interval: view.scanDelayMs
        onTriggered: {
            if (view.castManager)
                view.castManager.startScanning()
        }
    }

    AbstractButton {
        id: button
        objectName: "castButton"
        anchors.fill: parent
        hoverEnabled: true
        // Tab reaches it; a click leaves the keyboard where it was.
        focusPolicy: Qt.TabFocus
        Keys.onReturnPressed: view.togglePopover()
        Keys.onEnterPressed: view.togglePopover()
        onClicked: view.togglePopover()
        FocusRing {}
        background: Rectangle { radius: 6; color: button.hovered ? Qt.rgba(1, 1, 1, 0.12) : "transparent" }
        contentItem: Item {
            TintedIcon {
                objectName: "castButtonIcon"
                property string shown: view.casting ? "tv.fill" : "tv.outline"
                anchors.centerIn: parent
                symbol: shown
                size: 20
                color: view.casting ? Theme.accent : "white"
            }
        }
    }

    Popup {
        id: popover
        objectName: "castButtonPopover"
        width: 300
        height: 400
        x: (view.width - width) / 2
        y: view.height + 6
        padding: 0
        closePolicy: Popup.CloseOnPressOutsideParent | Popup.CloseOnEscape
        // It takes the keyboard while open; the button has it back on close.
        focus: true
        property bool byKeys: false
        onAboutToShow: byKeys = button.visualFocus
        onOpened: content.takeKeys(byKeys)
        FocusReturn { popup: popover }
        background: Rectangle { color: Theme.surface; radius: 10; border.color: Theme.separator }
        contentItem: Flickable {
            clip: true
            contentHeight: content.implicitHeight
            CastDeviceListView {
                id: content
                focus: true
                castManager: view.castManager
            }
        }
    }
}
