import QtQuick
import QtTest
import Kalvane

Item {
    id: top
    width: 700
    height: 900

    MainWindowModel { id: mainModel }

    GlassSidebar {
        id: sidebar
        width: 220
        height: parent.height
        mainModel: mainModel
    }

    ContinueWatchingView {
        id: continueView
        x: 240
        width: 340
        height: 300
    }

    Component {
        id: shortSidebar
        // Room for two rows, so the list scrolls.
        GlassSidebar { width: 220; height: 380 }
    }

    Component {
        id: narrowRow
        // A provider's name with markup (an image a rich text would fetch),
        // too long for the row.
        CategoryRow {
            width: 120
            name: "<b>Bold</b><img src=\"http://127.0.0.1:9/x.png\"> and a much longer category name"
            symbol: "film"
            isSelected: false
            isLocked: false
            isAdult: false
        }
    }

    TestCase {
        id: tc
        name: "Sidebar"
        when: windowShown

        function row(name) { return findChild(sidebar, "category_" + name) }

        function init() {
            NavigationState.selectedTab = ContentTab.Live
            NavigationState.selectedCategory = null
        }

        function test_tabsAndCategories() {
            tryVerify(() => row("Sport") !== null)
            compare(row("Sport").count, 2)
            verify(row("All").isSelected)
            mouseClick(row("Sport"))
            compare(NavigationState.selectedCategory, row("Sport").categoryId)
            verify(row("Sport").isSelected)
            verify(!row("All").isSelected)

            // Another tab: the category goes, the all row is selected. The
            // list starts at its top again and the rows show the new tab at
            // once, without fading over from the old one.
            const list = findChild(sidebar, "categoryList")
            list.contentY = list.originY - list.topMargin + 30
            mouseClick(findChild(sidebar, "tab_" + ContentTab.Movies))
            compare(NavigationState.selectedTab, ContentTab.Movies)
            verify(!NavigationState.selectedCategory)
            tryVerify(() => row("Sport") === null)
            verify(findChild(sidebar, "tab_" + ContentTab.Movies).isSelected)
            compare(list.contentY, list.originY - list.topMargin)
            verify(row("All").isSelected)
            compare(findChild(row("All"), "categoryName").color, Theme.text)
        }

        function test_rowsScrolledInShowAtOnce() {
            const small = createTemporaryObject(shortSidebar, top, { x: 600, mainModel: mainModel })
            const list = findChild(small, "categoryList")
            tryVerify(() => list.count > 3 && findChild(small, "category_All") !== null)
            verify(list.contentHeight > list.height)
            // Rows scrolled in are built in the frame that shows them, not
            // left empty for a frame or more.
            list.positionViewAtEnd()
            list.forceLayout()
            const last = list.itemAtIndex(list.count - 1)
            verify(last !== null)
            compare(last.children[0].status, Loader.Ready)
            verify(last.children[0].item.objectName.startsWith("category_"))
        }

        function test_hover() {
            const tab = findChild(sidebar, "tab_" + ContentTab.Series)
            verify(!tab.isHovered)
            mouseMove(tab, 10, 5)
            tryVerify(() => tab.isHovered)
            const news = row("News")
            mouseMove(news, 20, 5)
            tryVerify(() => news.isHovered)
            verify(!tab.isHovered)
        }

        // The whole name shows on hover, as the text the provider sent.
        function test_wholeNameTipIsPlainText() {
            const r = createTemporaryObject(narrowRow, top, { x: 600, y: 600 })
            mouseMove(r, 40, 10)
            const tip = findChild(r, "nameToolTip")
            verify(tip !== null)
            tryVerify(() => tip.visible && tip.opened, 3000)
            compare(tip.contentItem.text, r.name)
            compare(tip.contentItem.textFormat, Text.PlainText)
        }

        function test_settingsAndHeader() {
            compare(mainModel.showSettings, false)
            mouseClick(findChild(sidebar, "settingsButton"))
            compare(mainModel.showSettings, true)
            mainModel.showSettings = false
            compare(ServerManager.showingServerSelection, false)
            mouseClick(findChild(sidebar, "sidebarHeader"))
            compare(ServerManager.showingServerSelection, true)
            ServerManager.showingServerSelection = false
        }

        // The focused control's ring, or null when none shows.
        function shownRing(item) {
            const ring = findChild(item, "focusRing")
            return ring && ring.visible ? ring : null
        }

        // Tab reaches the header, the tabs, the category list (once) and the
        // footer, each with its ring; in the list the arrows, the page keys,
        // Home and End move the current row, which carries the ring.
        function test_keyboard() {
            tryVerify(() => row("Kids") !== null)
            const list = findChild(sidebar, "categoryList")
            const header = findChild(sidebar, "sidebarHeader")
            header.forceActiveFocus(Qt.TabFocusReason)
            verify(shownRing(header))
            const order = ["tab_" + ContentTab.Live, "tab_" + ContentTab.Catchup, "tab_" + ContentTab.Movies,
                           "tab_" + ContentTab.Series]
            for (const name of order) {
                keyClick(Qt.Key_Tab)
                const tab = findChild(sidebar, name)
                verify(tab.activeFocus, name)
                verify(shownRing(tab), name)
            }
            keyClick(Qt.Key_Tab)
            verify(list.activeFocus)
            // The list starts at the selected category.
            compare(list.currentIndex, sidebar.model.selectedRow())
            const ringOf = index => findChild(list.itemAtIndex(index), "categoryFocusRing")
            verify(ringOf(list.currentIndex).visible)

            keyClick(Qt.Key_Down)
            compare(list.currentIndex, 1)
            verify(ringOf(1).visible)
            verify(!ringOf(0).visible)
            keyClick(Qt.Key_End)
            compare(list.currentIndex, list.count - 1)
            keyClick(Qt.Key_Up)
            compare(list.currentIndex, list.count - 2)
            keyClick(Qt.Key_Home)
            compare(list.currentIndex, 0)
            keyClick(Qt.Key_PageDown)
            verify(list.currentIndex > 0)
            keyClick(Qt.Key_PageUp)
            compare(list.currentIndex, 0)

            // Return picks the current row; moving alone picks nothing.
            let sport = -1
            for (let i = 0; i < list.count; ++i)
                if (list.itemAtIndex(i) && findChild(list.itemAtIndex(i), "category_Sport"))
                    sport = i
            verify(sport > 0)
            for (let i = 0; i < sport; ++i)
                keyClick(Qt.Key_Down)
            compare(list.currentIndex, sport)
            verify(!row("Sport").isSelected)
            keyClick(Qt.Key_Return)
            verify(row("Sport").isSelected)
            compare(NavigationState.selectedCategory, row("Sport").categoryId)

            // One Tab leaves the list for Settings, then Quit; Shift+Tab
            // comes back to the list at the selected row.
            keyClick(Qt.Key_Tab)
            const settings = findChild(sidebar, "settingsButton")
            verify(settings.activeFocus)
            verify(shownRing(settings))
            verify(!ringOf(list.currentIndex).visible)
            keyClick(Qt.Key_Tab)
            verify(findChild(sidebar, "quitButton").activeFocus)
            verify(shownRing(findChild(sidebar, "quitButton")))
            keyClick(Qt.Key_Backtab)
            keyClick(Qt.Key_Backtab)
            verify(list.activeFocus)
            compare(list.currentIndex, sidebar.model.selectedRow())
        }

        // A row moved to out of view is scrolled into it.
        function test_keyboardScrollsTheCurrentRowIntoView() {
            const small = createTemporaryObject(shortSidebar, top, { x: 600, mainModel: mainModel })
            const list = findChild(small, "categoryList")
            tryVerify(() => list.count > 3 && findChild(small, "category_All") !== null)
            verify(list.contentHeight > list.height)
            list.forceActiveFocus(Qt.TabFocusReason)
            const inView = () => {
                const item = list.currentItem
                return item.y >= list.contentY && item.y + item.height <= list.contentY + list.height
            }
            keyClick(Qt.Key_End)
            compare(list.currentIndex, list.count - 1)
            tryVerify(inView)
            keyClick(Qt.Key_Home)
            tryVerify(inView)
            for (let i = 1; i < list.count; ++i) {
                keyClick(Qt.Key_Down)
                tryVerify(inView, 1000, "row " + i)
            }
        }

        function test_continueWatching() {
            tryCompare(continueView.model, "count", 2)
            compare(findChild(continueView, "continueCount").text, "(2)")
            const card = findChild(continueView, "continueCard_0")
            verify(card !== null)
            // The buttons exist only while hovered.
            verify(!findChild(card, "removeButton").visible)
            mouseMove(card, 40, 20)
            tryVerify(() => findChild(card, "removeButton").visible)
            wait(200) // the buttons scale in
            const title = card.title
            mouseClick(findChild(card, "removeButton"))
            tryCompare(continueView.model, "count", 1)
            verify(findChild(continueView, "continueCard_0").title !== title)
            mouseClick(findChild(continueView, "clearAllButton"))
            tryCompare(continueView.model, "count", 0)
            tryVerify(() => findChild(continueView, "continueEmpty").visible)
        }
    }
}
