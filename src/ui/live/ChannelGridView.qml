import QtQuick
import QtQuick.Controls
import Kalvane

// The live channels as an adaptive grid of small cards; the pointer drives
// it: the card under it is highlighted and reported, a click plays it.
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
    onShownChanged: shown ? contentY = originY - topMargin : gridHover.reset()

    Component {
        id: favoriteMenu
        ChannelFavoriteMenu {}
    }
    // The menu on screen, if any.
    property ChannelFavoriteMenu openMenu: null
    function openFavoriteMenu(row, item) {
        const menu = favoriteMenu.createObject(item, { favorite: cardModel.favoriteAt(row) })
        menu.toggle.connect(() => cardModel.toggleFavorite(row))
        openMenu = menu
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

        HoverHandler {
            onHoveredChanged: hovered ? gridHover.enter(gridCard.index) : gridHover.leave(gridCard.index)
        }
        TapHandler { onTapped: gridHover.click(gridCard.index) }
        TapHandler {
            acceptedButtons: Qt.RightButton
            onTapped: view.openFavoriteMenu(gridCard.index, gridCard)
        }
    }
}
