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
    model: cardModel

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

    delegate: Item {
        id: cell
        required property int index
        required property string channelId
        required property string name
        required property string upperInitials
        required property url cardLogo
        required property bool favorite
        required property bool hasProgram
        required property string programTitle
        required property real progress
        objectName: "gridCell_" + index
        width: view.cellWidth
        height: view.cellHeight
        z: gridCard.isHovered ? 1 : 0

        ChannelGridCard {
            id: gridCard
            width: columns.itemWidth
            height: parent.height - 12
            name: cell.name
            initials: cell.upperInitials
            logo: cell.cardLogo
            favorite: cell.favorite
            hasProgram: cell.hasProgram
            programTitle: cell.programTitle
            progress: cell.progress
            accentColor: view.accentColor
            isHovered: gridHover.hoveredId === cell.channelId

            HoverHandler {
                onHoveredChanged: hovered ? gridHover.enter(cell.index) : gridHover.leave(cell.index)
            }
            TapHandler { onTapped: gridHover.click(cell.index) }
            TapHandler {
                acceptedButtons: Qt.RightButton
                onTapped: view.openFavoriteMenu(cell.index, gridCard)
            }
        }
    }
}
