import QtQuick
import QtQuick.Controls
import Kalvane

// The live channels as an adaptive grid of small cards; the pointer or the
// keyboard drives it: the card under the pointer, or the one the arrows
// moved to, is highlighted and reported; a click or Return plays it.
GridView {
    id: view
    objectName: "ChannelGridView"
    required property MainWindowModel mainModel
    required property ContentAreaModel contentArea
    property color accentColor: Theme.accent
    // False while the main window keeps this browser hidden for another tab:
    // it then reports nothing and takes no keys, and it starts over at its
    // first item when shown again.
    property bool shown: true
    readonly property alias hoverModel: gridHover
    readonly property alias cards: cardModel

    focus: true
    activeFocusOnTab: true
    clip: true
    reuseItems: true
    boundsBehavior: Flickable.StopAtBounds
    leftMargin: 16 + columns.leadingInset
    // The last column's spacing hangs into the padding.
    rightMargin: 16 - columns.spacing
    topMargin: 16
    bottomMargin: 16
    cellWidth: columns.cellWidth
    cellHeight: 80 + 58 + 12
    cacheBuffer: cellHeight * 2
    ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

    AdaptiveColumns {
        id: columns
        availableWidth: Math.max(0, view.width - 32)
        minimum: 160
        maximum: 220
        spacing: 12
    }

    ChannelCardModel { id: cardModel; contentArea: view.contentArea }
    GridHoverModel {
        id: gridHover
        model: cardModel
        onFocusReported: row => view.contentArea.focusChannel(row)
        onSelected: row => view.contentArea.chooseChannel(row)
    }
    // At the top, a search change refills the cards on screen: the same
    // rows show there either way, and the grid builds none.
    RowRebindModel { id: gridRows; cards: cardModel; rebind: view.atYBeginning }
    model: gridRows
    onShownChanged: {
        keyIndex = -1
        shown ? contentY = originY - topMargin : gridHover.reset()
    }

    // The card the keyboard last moved to (or the pointer rested on); -1 for none.
    property int keyIndex: -1
    Keys.onPressed: event => {
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
            if (view.keyIndex >= 0 && view.keyIndex < view.count)
                gridHover.click(view.keyIndex)
            event.accepted = view.keyIndex >= 0
            return
        }
        if ((event.key === Qt.Key_Menu || (event.key === Qt.Key_F10 && (event.modifiers & Qt.ShiftModifier)))) {
            const cell = view.keyIndex >= 0 ? view.itemAtIndex(view.keyIndex) : null
            if (cell)
                view.openFavoriteMenu(view.keyIndex, cell, true)
            event.accepted = cell !== null
            return
        }
        const pageRows = Math.max(1, Math.floor(view.height / view.cellHeight))
        const next = columns.keyTarget(event.key, view.keyIndex, view.count, pageRows)
        if (next < 0)
            return
        event.accepted = true
        view.keyIndex = next
        view.positionViewAtIndex(next, GridView.Contain)
        view.contentY = columns.edgeContentY(next, view.count, view.contentY, view.originY, view.contentHeight,
                                             view.height, view.topMargin, view.bottomMargin)
        gridHover.enter(next)
    }

    // A new search starts the grid over at its first result.
    Connections {
        target: view.contentArea
        function onChannelSearchChanged() {
            view.keyIndex = -1
            view.contentY = view.originY - view.topMargin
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

    // The card is the delegate itself: each scrolled-in cell builds as few items as it can.
    delegate: ChannelGridCard {
        id: gridCard
        required property int index
        required property string channelId
        required property string upperInitials
        required property url cardLogo
        required name
        required favorite
        required hasProgram
        required programTitle
        required progress
        objectName: "gridCell_" + index
        width: columns.itemWidth
        height: view.cellHeight - 12
        z: isHovered ? 1 : 0
        initials: upperInitials
        logo: cardLogo
        accentColor: view.accentColor
        isHovered: gridHover.hoveredId === channelId
        // The keyboard's card while the grid has the keyboard.
        FocusRing { target: gridCard; shown: view.activeFocus && view.keyIndex === gridCard.index; radius: 12 }

        HoverHandler {
            onHoveredChanged: {
                if (hovered)
                    view.keyIndex = gridCard.index
                hovered ? gridHover.enter(gridCard.index) : gridHover.leave(gridCard.index)
            }
        }
        TapHandler { onTapped: gridHover.click(gridCard.index) }
        TapHandler {
            acceptedButtons: Qt.RightButton
            onTapped: view.openFavoriteMenu(gridCard.index, gridCard)
        }
    }
}
