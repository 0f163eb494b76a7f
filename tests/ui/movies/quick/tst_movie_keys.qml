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
    Component {
        id: barAndGrid
        Item {
            anchors.fill: parent
            readonly property Item bar: bar
            readonly property Item grid: grid
            MovieCarouselToolbar { id: bar; width: root.width; mainModel: main; contentArea: main.contentArea }
            MovieGridView { id: grid; y: 60; width: root.width; height: 560; mainModel: main; contentArea: main.contentArea }
        }
    }
    // The toolbar over the carousel, as the main view lays them out.
    Component {
        id: barAndCarousel
        Item {
            anchors.fill: parent
            readonly property Item bar: bar
            readonly property Item carousel: carousel
            MovieCarouselToolbar { id: bar; width: root.width; mainModel: main; contentArea: main.contentArea }
            MovieCarouselView { id: carousel; y: 60; width: root.width; height: 700; mainModel: main; contentArea: main.contentArea }
        }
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
                { tag: "end, home shows the top margin", keys: [Qt.Key_End, Qt.Key_Home], index: 0, top: true },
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
            if (data.top)
                compare(grid.contentY, grid.originY - grid.topMargin)
        }

        function ringShown(item) {
            const ring = item ? findChild(item, "focusRing") : null
            return ring !== null && ring.visible
        }

        // Tab goes from the search field through the filters and the
        // carousel/grid switch to the carousel, whose focused card shows the
        // ring only while it has the keyboard.
        function test_tab_through_the_toolbar() {
            const both = createTemporaryObject(barAndCarousel, root)
            const field = findChild(both.bar, "movieSearchField")
            field.forceActiveFocus()
            const order = ["genreButton", "ratingButton", "viewMode_carousel", "viewMode_grid"]
            for (const name of order) {
                keyClick(Qt.Key_Tab)
                const item = findChild(both.bar, name)
                verify(item.activeFocus, name + " has the keyboard")
                verify(ringShown(item), name + " shows the ring")
            }
            const card = findChild(both.carousel, "carouselCard_0")
            verify(!ringShown(card), "no ring while the toolbar has the keyboard")
            keyClick(Qt.Key_Tab)
            verify(both.carousel.activeFocus, "the carousel is a Tab stop")
            verify(ringShown(card), "its focused card shows the ring")
            keyClick(Qt.Key_Right)
            compare(both.carousel.controller.selectedIndex, 1)
            tryVerify(() => ringShown(findChild(both.carousel, "carouselCard_1")))
            verify(!ringShown(card))
            keyClick(Qt.Key_Backtab)
            verify(findChild(both.bar, "viewMode_grid").activeFocus)
        }

        function test_grid_is_a_tab_stop() {
            const both = createTemporaryObject(barAndGrid, root)
            tryVerify(() => findChild(both.grid, "gridCell_0") !== null)
            findChild(both.bar, "viewMode_grid").forceActiveFocus()
            keyClick(Qt.Key_Tab)
            verify(both.grid.grid.activeFocus, "the grid has the keyboard")
            keyClick(Qt.Key_Down)
            tryVerify(() => ringShown(findChild(both.grid, "gridCell_0")))
        }

        // The genre filter from the keyboard: Return opens it on its first
        // row, Down moves, Return picks and the keyboard goes back to the pill.
        function test_genre_filter_by_keys() {
            const both = createTemporaryObject(barAndCarousel, root)
            const pill = findChild(both.bar, "genreButton")
            const popover = findChild(both.bar, "genrePopover")
            findChild(both.bar, "movieSearchField").forceActiveFocus()
            keyClick(Qt.Key_Tab)
            verify(pill.activeFocus)
            keyClick(Qt.Key_Return)
            tryVerify(() => popover.opened)
            tryVerify(() => !both.bar.model.isBatchFetching, 10000)
            tryVerify(() => findChild(popover.contentItem, "genreRow_all").activeFocus, 2000, "the first row has the keyboard")
            verify(ringShown(findChild(popover.contentItem, "genreRow_all")))
            tryVerify(() => findChild(popover.contentItem, "genreRow_Drama") !== null)
            // Down to Drama, whichever place it has.
            for (let i = 0; i < 20 && !findChild(popover.contentItem, "genreRow_Drama").activeFocus; ++i)
                keyClick(Qt.Key_Down)
            verify(findChild(popover.contentItem, "genreRow_Drama").activeFocus)
            keyClick(Qt.Key_Return)
            compare(main.contentArea.movieSelectedGenre, "Drama")
            tryVerify(() => !popover.visible)
            tryVerify(() => pill.activeFocus, 2000, "the pill has the keyboard again")
            // Escape closes it without a choice.
            keyClick(Qt.Key_Space)
            tryVerify(() => popover.opened)
            keyClick(Qt.Key_Escape)
            tryVerify(() => !popover.visible)
            compare(main.contentArea.movieSelectedGenre, "Drama")
            tryVerify(() => pill.activeFocus)
            main.contentArea.movieSelectedGenre = null
            main.contentArea.movieFilterMode = "all"
        }

        // The Menu key opens the focused movie's menu over its card.
        function test_menu_key_data() {
            return [
                { tag: "carousel", grid: false },
                { tag: "grid", grid: true },
            ]
        }
        function test_menu_key(data) {
            const view = createTemporaryObject(data.grid ? gridComponent : carouselComponent, root)
            view.forceActiveFocus()
            // The first screen's cards are built a few per frame.
            if (data.grid)
                tryVerify(() => {
                    const cell = findChild(view, "gridCell_1")
                    const built = cell ? findChild(cell, "gridCard") : null
                    return built !== null && built.parent.status === Loader.Ready
                })
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Right)
            const index = data.grid ? 1 : 2
            const holder = findChild(view, (data.grid ? "gridCell_" : "carouselCard_") + index)
            const card = data.grid ? findChild(holder, "gridCard") : holder
            keyClick(Qt.Key_Menu)
            tryVerify(() => findChild(card, "favoriteMenu") !== null && findChild(card, "favoriteMenu").opened,
                      5000, "the menu opened")
            const menu = findChild(card, "favoriteMenu")
            const at = menu.contentItem.mapToItem(holder, 0, 0)
            verify(at.x >= 0 && at.x <= holder.width && at.y >= 0 && at.y <= holder.height,
                   "menu at " + at.x + "," + at.y)
            // The entry the arrows reach is plainly marked.
            keyClick(Qt.Key_Down)
            const entry = menu.itemAt(0)
            tryVerify(() => entry.highlighted, 2000, "the first entry is current")
            const a = entry.background.color, b = menu.background.color
            verify(Math.abs(a.r - b.r) + Math.abs(a.g - b.g) + Math.abs(a.b - b.b) > 0.3,
                   "current entry " + a + " on menu " + b)
            keyClick(Qt.Key_Escape)
            tryVerify(() => !menu.visible)
            tryVerify(() => view.activeFocus, 2000, "the view has the keyboard again")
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
