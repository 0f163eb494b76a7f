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
        objectName: "carouselCards"
        model: fan.controller.window
        delegate: fan.delegate
    }
}
