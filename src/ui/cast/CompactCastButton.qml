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

    // When the press on the button itself closed the list, the click that
    // follows must not open it again.
    property double closedAt: 0

    onClicked: {
        if (!showingPopover && Date.now() - closedAt < 300)
            return
        if (castManager && !castManager.isScanning && castManager.count === 0)
            castManager.startScanning()
        showingPopover = !showingPopover
    }
    onShowingPopoverChanged: {
        if (showingPopover)
            popover.open()
        else
            popover.close()
    }

    background: Rectangle {
        radius: 6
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
        y: -height - 6
        padding: 0
        closePolicy: Popup.CloseOnPressOutsideParent | Popup.CloseOnEscape
        onClosed: {
            if (button.showingPopover)
                button.closedAt = Date.now()
            button.showingPopover = false
        }
        background: Rectangle { color: Theme.surface; radius: 10; border.color: Theme.separator; clip: true }
        contentItem: CastDeviceListView {
            castManager: button.castManager
        }
    }
}
