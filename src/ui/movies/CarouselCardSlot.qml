import QtQuick
import Kalvane

// Where one card of a CarouselFan sits. Put the card inside (anchors.fill).
Item {
    id: slot
    required property CarouselFan fan
    required property int carouselIndex
    readonly property CarouselController controller: fan.controller
    readonly property real relative: (carouselIndex - fan.drawnSelection)
                                     + fan.drawnDrag / Math.max(1, controller.cardWidth)
    readonly property var placement: controller.placement(relative)
    readonly property bool isFocused: carouselIndex === controller.selectedIndex
                                      && Math.abs(controller.dragOffset) < 10

    width: placement.width
    height: placement.height
    x: fan.width / 2 + placement.x - width / 2
    y: (fan.height - height) / 2
    z: placement.z
    opacity: placement.opacity
    scale: placement.scale
    transform: Rotation {
        origin.x: slot.width / 2
        origin.y: slot.height / 2
        axis { x: 0; y: 1; z: 0 }
        angle: slot.placement.rotation
    }
    FocusRing { shown: slot.isFocused && slot.fan.keyboardFocus; radius: 14; inset: -4 }

    // How blurred the card draws itself (its poster is made blurred once).
    readonly property real blur: placement.blur * 2

    // One click acts: on a side card it brings it to the focus, on the
    // focused card it plays or opens it. The second click of a double click
    // acts only when the first did not.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton
        property bool acted: false
        onClicked: {
            acted = slot.controller.clickCard(slot.carouselIndex)
            if (acted)
                slot.fan.activated(slot.carouselIndex)
        }
        onDoubleClicked: {
            if (!acted)
                slot.fan.activated(slot.carouselIndex)
            acted = false
        }
    }
}
