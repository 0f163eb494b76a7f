import QtQuick
import Kalvane

// The fanned cards of a carousel, drawn from a CarouselController: one
// CarouselCardSlot per built index (the delegate) and the drag gesture. The
// owner reports hover (it arms wheel paging) over its whole area, arrows
// included. Movies and series both use it.
Item {
    id: fan
    required property CarouselController controller
    property Component delegate
    // Whether the carousel has the keyboard: its focused card shows the ring.
    property bool keyboardFocus: false
    // The built slot of `index`, or null.
    function slotAt(index) {
        for (let i = 0; i < cards.count; ++i) {
            const slot = cards.itemAt(i)
            if (slot && slot.carouselIndex === index)
                return slot
        }
        return null
    }
    // A card to play or open: a click on the focused card.
    signal activated(int index)

    // The selection and the drag offset as drawn: the selection springs to
    // its new value, the offset follows the pointer and springs back to 0.
    property real drawnSelection: controller.selectedIndex
    Behavior on drawnSelection { NumberAnimation { duration: 450; easing.type: Easing.OutCubic } }
    property real drawnDrag: controller.dragOffset
    Behavior on drawnDrag {
        enabled: !fan.controller.dragging
        NumberAnimation { duration: 450; easing.type: Easing.OutCubic }
    }

    DragHandler {
        id: drag
        target: null
        dragThreshold: 20
        property vector2d lastTranslation
        property real lastVelocity: 0
        onTranslationChanged: {
            lastTranslation = translation
            lastVelocity = centroid.velocity.x
            if (active)
                fan.controller.dragChanged(translation.x, translation.y)
        }
        onActiveChanged: {
            if (!active)
                fan.controller.dragEnded(lastTranslation.x, lastTranslation.y, lastVelocity)
        }
    }

    Repeater {
        id: cards
        objectName: "carouselCards"
        model: fan.controller.window
        delegate: fan.delegate
    }
}
