import QtQuick
import QtTest
import Kalvane

// The movie carousel and grid without a mouse.
Item {
    id: root
    width: 1280
    height: 800

    MainWindowModel { id: main }

    Component {
        id: carouselComponent
        MovieCarouselView { y: 60; width: root.width; height: 700; mainModel: main; contentArea: main.contentArea }
    }
    Component {
        id: gridComponent
        MovieGridView { y: 60; width: root.width; height: 560; mainModel: main; contentArea: main.contentArea }
    }

    TestCase {
        name: "MovieKeys"
        when: windowShown

        function init() {
            fixture.passPlayDebounce()
            NavigationState.selectedCategory = null
            NavigationState.selectedTab = ContentTab.Movies
            main.contentArea.movieSearchText = ""
            main.contentArea.movieFilterMode = "all"
        }

        function test_carousel_data() {
            return [
                { tag: "right", keys: [Qt.Key_Right, Qt.Key_Right], index: 2 },
                { tag: "left at the start stays", keys: [Qt.Key_Left], index: 0 },
                { tag: "right then left", keys: [Qt.Key_Right, Qt.Key_Right, Qt.Key_Left], index: 1 },
                { tag: "end", keys: [Qt.Key_End], index: 49 },
                { tag: "end, home", keys: [Qt.Key_End, Qt.Key_Home], index: 0 },
            ]
        }
        function test_carousel(data) {
            const view = createTemporaryObject(carouselComponent, root)
            view.forceActiveFocus()
            for (const k of data.keys)
                keyClick(k)
            compare(view.controller.selectedIndex, data.index)
            compare(main.focusedMovieTitle, "Movie " + String(data.index).padStart(2, "0"))
            verify(view.controller.showUI)
        }

        function test_carousel_return_plays_the_focused_movie() {
            const view = createTemporaryObject(carouselComponent, root)
            view.forceActiveFocus()
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Return)
            tryVerify(() => fixture.streamRequests(1003) > 0, 10000)
            compare(view.controller.selectedIndex, 3)
        }

        // A new search starts at its first result.
        function test_carousel_new_search_starts_at_the_first_result() {
            const view = createTemporaryObject(carouselComponent, root)
            view.forceActiveFocus()
            keyClick(Qt.Key_End)
            compare(view.controller.selectedIndex, 49)
            main.contentArea.movieSearchText = "Movie 4" // 40..49
            compare(view.controller.count, 10)
            compare(view.controller.selectedIndex, 0)
            compare(main.focusedMovieTitle, "Movie 40")
        }

        function test_grid_data() {
            // 1280 wide: seven columns.
            return [
                { tag: "first arrow shows the first card", keys: [Qt.Key_Down], index: 0 },
                { tag: "right, down", keys: [Qt.Key_Right, Qt.Key_Right, Qt.Key_Down], index: 8 },
                { tag: "end scrolls to the last", keys: [Qt.Key_End], index: 49 },
                { tag: "page down", keys: [Qt.Key_Right, Qt.Key_PageDown], index: 14 },
            ]
        }
        function test_grid(data) {
            const view = createTemporaryObject(gridComponent, root)
            view.forceActiveFocus()
            tryVerify(() => findChild(view, "gridCell_0") !== null)
            for (const k of data.keys)
                keyClick(k)
            const grid = view.grid
            const cell = grid.itemAtIndex(data.index)
            verify(cell !== null)
            verify(cell.hovered, "the keyboard's card is highlighted")
            tryVerify(() => { const ring = findChild(cell, "focusRing"); return ring !== null && ring.visible },
                      5000, "the keyboard's card shows the ring")
            for (let i = 0; i < grid.count; ++i) {
                const other = grid.itemAtIndex(i)
                const otherRing = other ? findChild(other, "focusRing") : null
                if (otherRing && i !== data.index)
                    verify(!otherRing.visible, "no ring on card " + i)
            }
            compare(main.focusedMovieTitle, "Movie " + String(data.index).padStart(2, "0"))
            verify(cell.y >= grid.contentY - 1 && cell.y + cell.height <= grid.contentY + grid.height + 1,
                   "cell " + cell.y + " in view at " + grid.contentY)
        }

        function test_grid_return_plays() {
            const view = createTemporaryObject(gridComponent, root)
            view.forceActiveFocus()
            tryVerify(() => findChild(view, "gridCell_0") !== null)
            keyClick(Qt.Key_Down)  // Movie 00
            keyClick(Qt.Key_Down)  // Movie 07
            keyClick(Qt.Key_Left)  // Movie 06
            keyClick(Qt.Key_Return)
            tryVerify(() => fixture.streamRequests(1006) > 0, 10000)
            compare(fixture.streamRequests(1007), 0)
        }

        function test_grid_new_search_goes_to_the_top() {
            const view = createTemporaryObject(gridComponent, root)
            view.forceActiveFocus()
            tryVerify(() => findChild(view, "gridCell_0") !== null)
            keyClick(Qt.Key_End)
            tryVerify(() => view.grid.contentY > 0)
            main.contentArea.movieSearchText = "Movie 1"
            tryCompare(view.grid, "contentY", view.grid.originY - view.grid.topMargin)
            keyClick(Qt.Key_Right)
            compare(main.focusedMovieTitle, "Movie 10")
        }
    }
}
