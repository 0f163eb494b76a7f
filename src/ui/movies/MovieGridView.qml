import QtQuick
import QtQuick.Controls
import Kalvane

// The grid mode of the Movies tab: poster cards in as many 160-200 point
// columns as fit. Pointing at a card focuses it and fetches its genres once;
// a click plays it.
Item {
    id: view
    objectName: "MovieGridView"
    required property MainWindowModel mainModel
    required property ContentAreaModel contentArea
    property color accentColor: Theme.accent
    // False while the main window keeps this browser hidden for another tab:
    // it then reports nothing and takes no keys, and it starts over at its
    // first item when shown again.
    property bool shown: true
    readonly property MovieBrowserModel browser: browserModel
    // The movie id under the pointer; empty for none.
    property string hoveredId: ""
    readonly property alias grid: grid
    readonly property alias columns: columns
    // The first screen's cards are built a few at a time over the frames
    // after the grid is built, so no single frame carries all of them.
    CellStagger { id: stagger; view: grid }
    onShownChanged: {
        hoveredId = ""
        if (shown)
            grid.contentY = grid.originY - grid.topMargin
    }

    MovieBrowserModel { id: browserModel; mainModel: view.mainModel }

    AdaptiveColumns {
        id: columns
        availableWidth: Math.max(0, view.width - 32)
        minimum: 160
        maximum: 200
        spacing: 12
    }

    GridView {
        id: grid
        objectName: "movieGrid"
        anchors.fill: parent
        leftMargin: 16 + columns.leadingInset
        // A cell holds its card and the spacing after it; the last column's
        // spacing lies in the margin.
        rightMargin: 16 - columns.spacing
        topMargin: 16
        bottomMargin: 16
        cellWidth: columns.cellWidth
        cellHeight: 240 + 12
        model: browserModel.cards
        clip: true
        // Rows scrolled in take the cards of rows scrolled out.
        reuseItems: true
        cacheBuffer: 0
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        delegate: Item {
            id: cell
            required property int index
            required property string movieId
            required property string title
            required property url posterSource
            required property string yearText
            required property string ratingText
            required property string genreLine
            required property string badge
            required property bool isFavorite
            readonly property bool hovered: view.hoveredId === cell.movieId
            objectName: "gridCell_" + index
            width: grid.cellWidth - columns.spacing
            height: 240
            z: hovered ? 10 : 0

            CellLoader {
                anchors.horizontalCenter: parent.horizontalCenter
                staggered: stagger.active
                sourceComponent: MovieGridCard {
                    objectName: "gridCard"
                    title: cell.title
                    posterSource: cell.posterSource
                    yearText: cell.yearText
                    ratingText: cell.ratingText
                    genreLine: cell.genreLine
                    badge: cell.badge
                    isFavorite: cell.isFavorite
                    isHovered: cell.hovered
                    accentColor: view.accentColor
                    onFavoriteToggled: browserModel.toggleFavorite(cell.index)
                    HoverHandler {
                        onHoveredChanged: {
                            if (hovered) {
                                view.hoveredId = cell.movieId
                                browserModel.hoverCard(cell.index)
                            } else if (view.hoveredId === cell.movieId) {
                                view.hoveredId = ""
                            }
                        }
                    }
                    TapHandler {
                        onTapped: browserModel.play(cell.index)
                    }
                }
            }
        }
    }
}
