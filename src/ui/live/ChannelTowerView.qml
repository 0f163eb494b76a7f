import QtQuick
import Qt5Compat.GraphicalEffects
import Kalvane

// The default live layout: a column of cards around one focused channel.
// Only the window around the focus is built; the focus moves one channel at
// a time with the wheel, a drag, the arrow keys and the bottom bar.
FocusScope {
    id: view
    objectName: "ChannelTowerView"
    required property MainWindowModel mainModel
    required property ContentAreaModel contentArea
    property color accentColor: Theme.accent
    // False while the main window keeps this browser hidden for another tab:
    // it then reports nothing and takes no keys, and it starts over at its
    // first item when shown again.
    property bool shown: true
    readonly property alias focusModel: towerFocus
    readonly property alias cards: cardModel

    focus: true
    activeFocusOnTab: true
    clip: true

    ChannelCardModel { id: cardModel; contentArea: view.contentArea }

    TowerFocusModel {
        id: towerFocus
        model: cardModel
        onFocusReported: row => view.contentArea.focusChannel(row)
        onSelected: row => view.contentArea.chooseChannel(row)
    }
    Component.onCompleted: if (shown) towerFocus.start()
    onShownChanged: shown ? towerFocus.start() : towerFocus.stop()

    // The focus position the cards are drawn around; it springs after a step.
    property real shownFocus: towerFocus.focusedIndex
    readonly property bool paintsOnCpu: GraphicsInfo.api === GraphicsInfo.Software
    Behavior on shownFocus {
        enabled: view.visible && view.shown
        NumberAnimation { duration: 450; easing.type: Easing.OutCubic }
    }
    // The drag follows the pointer, and springs back when it ends.
    property real shownDrag: towerFocus.dragOffset
    Behavior on shownDrag {
        enabled: !towerFocus.dragging
        NumberAnimation { duration: 450; easing.type: Easing.OutCubic }
    }

    // The whole area takes drags, including between and beside the cards.
    DragHandler {
        id: drag
        objectName: "towerDrag"
        target: null
        xAxis.enabled: false
        dragThreshold: 10
        property real lastTranslation: 0
        property real lastVelocity: 0
        onTranslationChanged: {
            if (!active)
                return
            lastTranslation = translation.y
            lastVelocity = centroid.velocity.y
            towerFocus.dragUpdate(translation.y)
        }
        onActiveChanged: {
            if (active) {
                view.forceActiveFocus()
            } else {
                towerFocus.dragEnd(lastTranslation, lastVelocity)
                lastTranslation = 0
                lastVelocity = 0
            }
        }
    }

    // The wheel over the tower steps the focus, and scrolls nothing else,
    // while the window is active; otherwise the events pass on.
    WheelHandler {
        objectName: "towerWheel"
        target: null
        enabled: view.Window.active
        acceptedDevices: PointerDevice.Mouse | PointerDevice.TouchPad
        onWheel: event => towerFocus.wheel(event.pixelDelta.y, event.angleDelta.y)
    }

    Keys.onUpPressed: event => { towerFocus.stepUp(); event.accepted = true }
    Keys.onDownPressed: event => { towerFocus.stepDown(); event.accepted = true }
    Keys.onPressed: event => {
        const page = towerFocus.pageSize()
        switch (event.key) {
        case Qt.Key_PageUp: towerFocus.jump(-page); break
        case Qt.Key_PageDown: towerFocus.jump(page); break
        case Qt.Key_Home: towerFocus.jump(-towerFocus.count); break
        case Qt.Key_End: towerFocus.jump(towerFocus.count); break
        default:
            if ((event.key === Qt.Key_Menu || (event.key === Qt.Key_F10 && (event.modifiers & Qt.ShiftModifier))) && view.selectedCard && view.selectedCard.listRow >= 0) {
                view.openFavoriteMenu(view.selectedCard.listRow, view.selectedCard, true)
                break
            }
            return
        }
        event.accepted = true
    }
    Keys.onReturnPressed: event => { event.accepted = towerFocus.activate() }
    Keys.onEnterPressed: event => { event.accepted = towerFocus.activate() }

    Connections {
        target: NotificationCenter
        enabled: view.shown
        function onPosted(name, payload) {
            if (name === "towerNavigateUp")
                towerFocus.stepUp()
            else if (name === "towerNavigateDown")
                towerFocus.stepDown()
        }
    }

    Component {
        id: favoriteMenu
        ChannelFavoriteMenu {}
    }
    // The menu on screen, if any.
    property ChannelFavoriteMenu openMenu: null
    // At the pointer for a right click; over the card for the Menu key.
    function openFavoriteMenu(row, item, overCard) {
        const menu = favoriteMenu.createObject(item, { favorite: cardModel.favoriteAt(row) })
        menu.toggle.connect(() => cardModel.toggleFavorite(row))
        openMenu = menu
        if (overCard)
            menu.popup(item.width / 2, item.height / 2)
        else
            menu.popup()
        return menu
    }

    // The selected card's glow and shadow: made once and moved into whichever
    // card is selected, so a step builds no effect items.
    property Item selectedCard: null
    function tint(alpha) { return Qt.rgba(accentColor.r, accentColor.g, accentColor.b, alpha) }
    Item {
        objectName: "towerSelectedGlow"
        parent: view.selectedCard ? view.selectedCard : view
        visible: view.selectedCard !== null
        anchors.fill: parent
        z: -1
        RectangularGlow {
            anchors.fill: parent
            scale: 1.1
            glowRadius: 20
            spread: 0.1
            cornerRadius: 22
            color: view.tint(0.15)
        }
        RectangularGlow {
            anchors.fill: parent
            anchors.topMargin: 12
            anchors.bottomMargin: -12
            glowRadius: 15
            cornerRadius: 16
            color: view.tint(0.6)
            opacity: 0.6
        }
    }

    // One card per slot, built once: a step rebinds the one slot whose
    // channel left the window to the channel that entered it.
    Repeater {
        id: towerCards
        objectName: "towerCards"
        model: towerFocus.slotModel
        delegate: ChannelTowerCard {
            id: towerCard
            required property int listRow
            required property url cardLogo
            required property string categoryText
            required name
            required initials
            required favorite
            required hasProgram
            required programTitle
            required progress
            required airing
            readonly property real distance: listRow - view.shownFocus
            readonly property real blurRadius: towerFocus.blurAt(distance)

            objectName: listRow >= 0 ? "towerCard_" + listRow : ""
            visible: listRow >= 0
            logo: cardLogo
            category: categoryText
            accentColor: view.accentColor
            isSelected: listRow === towerFocus.focusedIndex
            onIsSelectedChanged: if (isSelected) view.selectedCard = towerCard
            Component.onCompleted: if (isSelected) view.selectedCard = towerCard
            dragOffset: view.shownDrag

            width: towerFocus.cardWidth(view.width, distance)
            height: towerFocus.cardHeight
            x: (view.width - width) / 2
            y: (view.height - height) / 2 + towerFocus.offsetY(distance, view.shownDrag)
            z: towerFocus.zAt(distance)
            scale: towerFocus.scaleAt(distance)
            opacity: towerFocus.opacityAt(distance)
            transform: [
                Rotation {
                    origin.x: towerCard.width / 2
                    origin.y: towerCard.height / 2
                    axis { x: 1; y: 0; z: 0 }
                    angle: towerFocus.tiltAt(towerCard.distance)
                },
                Rotation {
                    origin.x: towerCard.width / 2
                    origin.y: towerCard.height / 2
                    axis { x: 1; y: 0; z: 0 }
                    angle: towerCard.isSelected ? towerFocus.selectedTilt(towerCard.dragOffset) : 0
                }
            ]
            // Only the far cards are blurred: drawn through a small texture
            // scaled up smoothly, which softens them without building a blur
            // effect for every card that crosses the threshold during a step.
            // Painted on the CPU, a tilted card is also drawn flat into a
            // layer that is then tilted, as tilting each of its glyphs and
            // edges costs several times more; a graphics card tilts for free.
            readonly property bool blurred: blurRadius > 0.1
            layer.enabled: blurred || (view.paintsOnCpu && Math.abs(distance) > 0.001)
            layer.smooth: true
            // The selected outline and the shadow reach past the card.
            layer.sourceRect: Qt.rect(-2, -2, width + 4, height + 5)
            layer.textureSize: blurred ? Qt.size(Math.max(1, Math.round(width / 3)), Math.max(1, Math.round(height / 3)))
                                       : Qt.size(0, 0)

            TapHandler {
                onTapped: { view.forceActiveFocus(); towerFocus.click(towerCard.listRow) }
            }
            TapHandler {
                acceptedButtons: Qt.RightButton
                onTapped: view.openFavoriteMenu(towerCard.listRow, towerCard)
            }
        }
    }
}
