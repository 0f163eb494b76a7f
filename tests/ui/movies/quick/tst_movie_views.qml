import QtQuick
import QtTest
import Kalvane

Item {
    id: root
    width: 1280
    height: 800

    MainWindowModel { id: main }

    Component {
        id: toolbarComponent
        MovieCarouselToolbar { width: root.width; mainModel: main; contentArea: main.contentArea }
    }
    Component {
        id: carouselComponent
        MovieCarouselView { y: 60; width: root.width; height: 700; mainModel: main; contentArea: main.contentArea }
    }
    Component {
        id: gridComponent
        MovieGridView { y: 60; width: root.width; height: 700; mainModel: main; contentArea: main.contentArea }
    }

    SignalSpy { id: activations; signalName: "activated" }

    TestCase {
        name: "MovieViews"
        when: windowShown

        // The card of a grid cell once its loader has finished building it.
        function builtCard(cell) {
            const card = cell ? findChild(cell, "gridCard") : null
            return card && card.parent.status === Loader.Ready ? card : null
        }

        function init() {
            NavigationState.selectedCategory = null
            NavigationState.selectedTab = ContentTab.Movies
            main.contentArea.movieSearchText = ""
            main.contentArea.movieFilterMode = "all"
            main.contentArea.movieSelectedGenre = null
            main.contentArea.movieSelectedRatingBucket = null
        }

        function test_genrePopover() {
            const bar = createTemporaryObject(toolbarComponent, root)
            const button = findChild(bar, "genreButton")
            const popover = findChild(bar, "genrePopover")
            verify(!popover.visible)
            mouseClick(button)
            tryVerify(() => popover.opened)
            tryVerify(() => !bar.model.isBatchFetching, 10000)
            // The fetched genres are listed with the category's counts.
            tryVerify(() => findChild(popover.contentItem, "genreRow_Drama") !== null)
            const drama = findChild(popover.contentItem, "genreRow_Drama")
            compare(drama.trailing, "10")
            verify(findChild(popover.contentItem, "genreRow_Adventure") !== null)
            mouseClick(drama)
            compare(main.contentArea.movieFilterMode, "genre")
            compare(main.contentArea.movieSelectedGenre, "Drama")
            compare(main.contentArea.movies.count, 10)
            tryVerify(() => !popover.visible)
            verify(!bar.model.showGenrePopover)
            // The clear button resets everything.
            const clear = findChild(bar, "clearFiltersButton")
            tryVerify(() => clear.opacity === 1)
            mouseClick(clear)
            compare(main.contentArea.movieFilterMode, "all")
            compare(main.contentArea.movieSelectedGenre, undefined)
        }

        function test_ratingPopover() {
            const bar = createTemporaryObject(toolbarComponent, root)
            const button = findChild(bar, "ratingButton")
            const popover = findChild(bar, "ratingPopover")
            mouseClick(button)
            // Sorting by rating starts with the click.
            compare(main.contentArea.movieFilterMode, "rating")
            tryVerify(() => popover.opened)
            const row = findChild(popover.contentItem, "ratingRow_9+")
            verify(row !== null)
            mouseClick(row)
            compare(main.contentArea.movieSelectedRatingBucket, "9+")
            compare(main.contentArea.movies.count, 10)
            tryVerify(() => !popover.visible)
            // Reopen and choose All: the mode returns to all.
            mouseClick(button)
            tryVerify(() => popover.opened)
            wait(100) // placed below the button
            mouseClick(findChild(popover.contentItem, "ratingRow_all"))
            compare(main.contentArea.movieFilterMode, "all")
            compare(main.contentArea.movies.count, 50)
            // A click outside closes it and clears its flag.
            mouseClick(button)
            tryVerify(() => popover.opened)
            mouseClick(root, 1000, 600)
            tryVerify(() => !popover.visible)
            verify(!bar.model.showRatingPopover)
        }

        function test_favouriteMenu() {
            const grid = createTemporaryObject(gridComponent, root)
            // The first screen's cards come a few per frame, and one being
            // built can be found before it is whole.
            tryVerify(() => builtCard(findChild(grid, "gridCell_2")) !== null)
            const card = builtCard(findChild(grid, "gridCell_2"))
            const key = fixture.favoriteKey(1002)
            verify(fixture.storedFavorites().indexOf(key) < 0)
            mouseClick(card, card.width / 2, card.height / 2, Qt.RightButton)
            // The menu may be made a frame after the click on a busy machine.
            tryVerify(() => findChild(card, "favoriteMenu") !== null && findChild(card, "favoriteMenu").opened)
            const menu = findChild(card, "favoriteMenu")
            const item = findChild(card, "favoriteMenuItem")
            compare(item.text, Lang.localized("favorites.add"))
            mouseClick(item)
            tryVerify(() => fixture.storedFavorites().indexOf(key) >= 0)
            tryVerify(() => card.isFavorite)
            verify(findChild(card, "favoriteStar").visible)
            // The next menu offers removal.
            mouseClick(card, card.width / 2, card.height / 2, Qt.RightButton)
            tryVerify(() => menu.opened)
            compare(item.text, Lang.localized("favorites.remove"))
            mouseClick(item)
            tryVerify(() => fixture.storedFavorites().indexOf(key) < 0)
        }

        // One click on a side card focuses it; one click on the focused card
        // plays it; a double click on a side card plays it once.
        function test_singleAndDoubleClick() {
            const view = createTemporaryObject(carouselComponent, root)
            const controller = view.controller
            compare(controller.selectedIndex, 0)
            tryVerify(() => findChild(view, "carouselCard_2") !== null)
            wait(600) // the cards settle
            activations.target = findChild(view, "carouselFan")
            activations.clear()
            const card = findChild(view, "carouselCard_2")
            mouseClick(card)
            tryCompare(controller, "selectedIndex", 2)
            compare(main.focusedMovieTitle, "Movie 02")
            wait(700)
            compare(activations.count, 0)
            compare(fixture.streamRequests(1002), 0)
            const focused = findChild(view, "carouselCard_2")
            mouseClick(focused)
            tryCompare(activations, "count", 1)
            compare(activations.signalArguments[0][0], 2)
            tryVerify(() => fixture.streamRequests(1002) > 0, 10000)
            compare(controller.selectedIndex, 2)

            wait(700)
            const side = findChild(view, "carouselCard_3")
            mouseDoubleClickSequence(side)
            tryCompare(controller, "selectedIndex", 3)
            tryCompare(activations, "count", 2)
            wait(300)
            compare(activations.count, 2)
            compare(activations.signalArguments[1][0], 3)
        }

        function test_gridColumns_data() {
            return [
                { tag: "narrow", width: 200, columns: 1 },
                { tag: "two", width: 400, columns: 2 },
                { tag: "four", width: 824, columns: 4 },
                { tag: "wide", width: 1280, columns: 7 },
            ]
        }

        function test_gridColumns(data) {
            const grid = createTemporaryObject(gridComponent, root)
            grid.width = data.width
            compare(grid.columns.count, data.columns)
            tryVerify(() => findChild(grid, "gridCell_" + data.columns) !== null)
            // The GridView lays out exactly that many cards per row.
            const first = findChild(grid, "gridCell_0")
            const last = findChild(grid, "gridCell_" + (data.columns - 1))
            const wrapped = findChild(grid, "gridCell_" + data.columns)
            tryVerify(() => last.y === first.y && wrapped.y > first.y)
            // Cards keep 160 points, centred in their column.
            tryVerify(() => builtCard(first) !== null)
            const card = builtCard(first)
            compare(card.width, 160)
            tryVerify(() => Math.abs(card.mapToItem(first, 0, 0).x - (first.width - 160) / 2) <= 1)
        }

        function test_gridRowsScrolledInShowTheirCards() {
            const grid = createTemporaryObject(gridComponent, root)
            tryVerify(() => findChild(grid, "gridCell_0") !== null)
            // Scrolled to the end while the first screen may still be
            // building: the rows scrolled in have their cards in the frame
            // that shows them, not a frame or more later.
            grid.grid.positionViewAtEnd()
            grid.grid.forceLayout()
            const last = findChild(grid, "gridCell_49")
            verify(last !== null)
            verify(findChild(last, "gridCard") !== null)
        }

        function test_bottomBarStepsTheCarousel() {
            const view = createTemporaryObject(carouselComponent, root)
            NotificationCenter.post("towerNavigateDown")
            NotificationCenter.post("towerNavigateDown")
            compare(view.controller.selectedIndex, 2)
            NotificationCenter.post("towerNavigateUp")
            compare(view.controller.selectedIndex, 1)
            compare(main.focusedMovieTitle, "Movie 01")
        }
    }
}
