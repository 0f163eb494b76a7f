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
