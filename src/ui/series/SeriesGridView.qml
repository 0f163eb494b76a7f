import QtQuick
import QtQuick.Controls
import Kalvane

// The grid layout of the Series tab: every series of the list as a card in
// as many 160-200 point columns as fit. Pointing at a card focuses its
// series; a click opens its sheet.
FocusScope {
    id: view
    objectName: "SeriesGridView"
    required property MainWindowModel mainModel
    required property ContentAreaModel contentArea
    property color accentColor: Theme.accent
    // False while the main window keeps this browser hidden for another tab:
    // it then reports nothing and takes no keys, and it starts over at its
    // first item when shown again.
    property bool shown: true
    // A Tab stop: its grid takes the keyboard.
    activeFocusOnTab: true
    readonly property SeriesGridModel browser: gridModel
    // The series id under the pointer; empty for none.
    property string hoveredId: ""
    readonly property alias grid: grid
    readonly property alias columns: columns
    // The card the keyboard last moved to (or the pointer rested on); -1 for none.
    property int keyIndex: -1
    function focusCell(index) {
        view.keyIndex = index
        grid.positionViewAtIndex(index, GridView.Contain)
        grid.contentY = columns.edgeContentY(index, grid.count, grid.contentY, grid.originY, grid.contentHeight,
                                             grid.height, grid.topMargin, grid.bottomMargin)
        const cell = grid.itemAtIndex(index)
        if (cell)
            view.hoveredId = cell.seriesKey
        gridModel.hoverCard(index)
    }
    // The first screen's cards are built a few at a time over the frames
    // after the grid is built, so no single frame carries all of them.
    CellStagger { id: stagger; view: grid }
    onShownChanged: {
        hoveredId = ""
        keyIndex = -1
        if (shown)
            grid.contentY = grid.originY - grid.topMargin
    }

    SeriesGridModel { id: gridModel; mainModel: view.mainModel }

    // A new search starts the grid over: at the top, nothing hovered.
    Connections {
        target: view.contentArea
        function onSeriesSearchTextChanged() {
            view.hoveredId = ""
            view.keyIndex = -1
            grid.contentY = grid.originY - grid.topMargin
        }
    }

    AdaptiveColumns {
        id: columns
        availableWidth: Math.max(0, view.width - 32)
        minimum: 160
        maximum: 200
        spacing: 12
    }

    GridView {
        id: grid
        objectName: "seriesGrid"
        anchors.fill: parent
        focus: true
        leftMargin: 16 + columns.leadingInset
        // A cell holds its card and the spacing after it; the last column's
        // spacing lies in the margin.
        rightMargin: 16 - columns.spacing
        topMargin: 16
        bottomMargin: 16
        cellWidth: columns.cellWidth
        cellHeight: 240 + 12
        model: gridModel.cards
        clip: true
        // Rows scrolled in take the cards of rows scrolled out.
        reuseItems: true
        cacheBuffer: 0
        boundsBehavior: Flickable.StopAtBounds
        // The keyboard moves a focus over the cards, drawn and reported as
        // the pointer's is, and scrolls to it; Return acts as a click.
        Keys.onPressed: event => {
            if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                if (view.keyIndex >= 0 && view.keyIndex < grid.count)
                    gridModel.select(view.keyIndex)
                event.accepted = view.keyIndex >= 0
                return
            }
            const pageRows = Math.max(1, Math.floor(grid.height / grid.cellHeight))
            const next = columns.keyTarget(event.key, view.keyIndex, grid.count, pageRows)
            if (next < 0)
                return
            event.accepted = true
            view.focusCell(next)
        }
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn }

        delegate: Item {
            id: cell
            required property int index
            required property string seriesKey
            required property string title
            required property url posterSource
            required property string yearText
            required property string ratingText
            required property string genreLine
            required property string seasonBadge
            readonly property bool hovered: view.hoveredId === cell.seriesKey
            objectName: "gridCell_" + index
            width: grid.cellWidth - columns.spacing
            height: 240
            z: hovered ? 10 : 0

            CellLoader {
                anchors.horizontalCenter: parent.horizontalCenter
                staggered: stagger.active
                sourceComponent: SeriesGridCard {
                    objectName: "gridCard"
                    // The keyboard's card while the grid has the keyboard.
                    FocusRing { shown: grid.activeFocus && view.keyIndex === cell.index; radius: 12 }
                    title: cell.title
                    posterSource: cell.posterSource
                    yearText: cell.yearText
                    ratingText: cell.ratingText
                    genreLine: cell.genreLine
                    seasonBadge: cell.seasonBadge
                    isHovered: cell.hovered
                    accentColor: view.accentColor
                    HoverHandler {
                        onHoveredChanged: {
                            if (hovered) {
                                view.keyIndex = cell.index
                                view.hoveredId = cell.seriesKey
                                gridModel.hoverCard(cell.index)
                            } else if (view.hoveredId === cell.seriesKey) {
                                view.hoveredId = ""
                            }
                        }
                    }
                    TapHandler {
                        onTapped: gridModel.select(cell.index)
                    }
                }
            }
        }
    }
}
