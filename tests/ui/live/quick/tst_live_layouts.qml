import QtQuick
import QtQuick.Window
import QtTest
import Kalvane

// The three live layouts on the content area's real models.
Item {
    id: root
    width: 1200
    height: 800

    MainWindowModel { id: main }

    Component {
        id: towerComponent
        ChannelTowerView { anchors.fill: parent; mainModel: main; contentArea: main.contentArea; accentColor: "#0A84FF" }
    }
    Component {
        id: gridComponent
        ChannelGridView { anchors.fill: parent; mainModel: main; contentArea: main.contentArea; accentColor: "#0A84FF" }
    }
    Component {
        id: shelfComponent
        ChannelShelfView { anchors.fill: parent; mainModel: main; contentArea: main.contentArea; accentColor: "#0A84FF" }
    }

    SignalSpy { id: selectedSpy; signalName: "selected" }
    // Two rows of grid cards high.
    Component { id: smallFrame; Item { width: 1200; height: 320 } }

    function findByName(item, name) {
        if (!item)
            return null
        if (item.objectName === name)
            return item
        const kids = item.children
        for (let i = 0; i < kids.length; ++i) {
            const found = findByName(kids[i], name)
            if (found)
                return found
        }
        return null
    }

    TestCase {
        name: "LiveLayouts"
        when: windowShown

        function init() {
            NavigationState.selectedTab = ContentTab.Live
            NavigationState.selectedCategory = null
            main.channelSearch = ""
            selectedSpy.clear()
            tryCompare(main.contentArea.channels, "count", 20)
        }

        function makeTower() {
            const v = createTemporaryObject(towerComponent, root)
            v.forceActiveFocus()
            selectedSpy.target = v.focusModel
            return v
        }

        function test_tower_appearance_and_keys() {
            const v = makeTower()
            compare(main.focusedChannelName, "Channel 1")
            compare(v.focusModel.windowModel.count, 3)
            keyClick(Qt.Key_Down)
            compare(v.focusModel.focusedIndex, 1)
            compare(main.focusedChannelName, "Channel 2")
            keyClick(Qt.Key_Up)
            keyClick(Qt.Key_Up) // at the top: stays, still taken
            compare(v.focusModel.focusedIndex, 0)
            compare(main.focusedChannelName, "Channel 1")
            keyClick(Qt.Key_Return)
            compare(selectedSpy.count, 1)
            compare(selectedSpy.signalArguments[0][0], 0)
        }

        // Page and end keys move the tower by a tower of cards and to the ends.
        function test_tower_page_keys_data() {
            return [
                { tag: "page down", keys: [Qt.Key_PageDown], index: 5 },
                { tag: "page down twice, page up", keys: [Qt.Key_PageDown, Qt.Key_PageDown, Qt.Key_PageUp], index: 5 },
                { tag: "end", keys: [Qt.Key_End], index: 19 },
                { tag: "end, home", keys: [Qt.Key_End, Qt.Key_Home], index: 0 },
            ]
        }
        function test_tower_page_keys(data) {
            const v = makeTower()
            for (const k of data.keys)
                keyClick(k)
            compare(v.focusModel.focusedIndex, data.index)
            compare(main.focusedChannelName, "Channel " + (data.index + 1))
        }

        function test_tower_cards_show_the_guide() {
            const v = makeTower()
            const card = findByName(v, "towerCard_0")
            verify(card)
            compare(card.programTitle, "Show 1")
            verify(card.airing)
            fuzzyCompare(card.progress, 0.5, 0.001)
            verify(card.isSelected)
            const fill = findByName(card, "towerProgressFill")
            verify(fill.visible)
            fuzzyCompare(fill.width, card.width * 0.5, 1)
            const far = findByName(v, "towerCard_2")
            verify(!far.hasProgram || far.programTitle === "Show 3")
            fuzzyCompare(far.opacity, 0.42, 0.01)
        }

        function test_tower_wheel_active_window() {
            const v = makeTower()
            verify(v.Window.active)
            mouseWheel(v, v.width / 2, v.height / 2, 0, -120)
            compare(v.focusModel.focusedIndex, 1)
            mouseWheel(v, v.width / 2, v.height / 2, 0, 16) // 2 after the eighth: nothing
            compare(v.focusModel.focusedIndex, 1)
            mouseWheel(v, v.width / 2, v.height / 2, 0, 120)
            compare(v.focusModel.focusedIndex, 0)
        }

        function test_tower_drag() {
            const v = makeTower()
            const x = v.width / 2
            const y = v.height / 2
            mousePress(v, x, y)
            for (let i = 1; i <= 10; ++i)
                mouseMove(v, x, y - 20 * i, 20)
            mouseRelease(v, x, y - 200, Qt.LeftButton, Qt.NoModifier, 200)
            compare(v.focusModel.focusedIndex, 1) // one step, however long
            compare(v.focusModel.dragOffset, 0)
            // A short, slow drag springs back.
            mousePress(v, x, y)
            mouseMove(v, x, y - 12, 100)
            mouseMove(v, x, y - 24, 150)
            mouseMove(v, x, y - 30, 200)
            mouseRelease(v, x, y - 30, Qt.LeftButton, Qt.NoModifier, 300)
            compare(v.focusModel.focusedIndex, 1)
        }

        function test_tower_clicks() {
            const v = makeTower()
            wait(500) // the column settles
            const below = findByName(v, "towerCard_2")
            mouseClick(below)
            compare(v.focusModel.focusedIndex, 2)
            compare(main.focusedChannelName, "Channel 3")
            compare(selectedSpy.count, 0)
            wait(500)
            mouseClick(findByName(v, "towerCard_2"))
            compare(selectedSpy.count, 1)
            compare(selectedSpy.signalArguments[0][0], 2)
        }

        // A step rebinds the card that left the window to the channel that
        // entered it: the tower's cards are the same items before and after.
        function test_tower_step_keeps_cards() {
            const v = makeTower()
            for (let i = 0; i < 2; ++i)
                keyClick(Qt.Key_Down)
            const before = []
            for (let row = 0; row <= 4; ++row)
                before.push(findByName(v, "towerCard_" + row))
            keyClick(Qt.Key_Down)
            compare(findByName(v, "towerCard_0"), null)
            const entered = findByName(v, "towerCard_5")
            compare(entered, before[0])
            verify(entered.visible)
            compare(entered.name, "Channel 6")
            for (let row = 1; row <= 4; ++row)
                compare(findByName(v, "towerCard_" + row), before[row])
            verify(findByName(v, "towerCard_3").isSelected)
            verify(!findByName(v, "towerCard_2").isSelected)
            // At the top only three rows are shown; the other cards hide.
            for (let i = 0; i < 3; ++i)
                keyClick(Qt.Key_Up)
            let shown = 0
            for (let i = 0; i < before.length; ++i)
                shown += before[i].visible ? 1 : 0
            compare(shown, 3)
        }

        // The app builds the tower before the catalogue: its cards must come
        // with every channel role once the list fills.
        function test_tower_built_before_the_list() {
            const v = createTemporaryObject(towerComponent, root, { contentArea: null })
            wait(20)
            compare(findByName(v, "towerCard_0"), null)
            v.contentArea = main.contentArea
            tryVerify(() => findByName(v, "towerCard_0") !== null)
            compare(findByName(v, "towerCard_0").name, "Channel 1")
            compare(findByName(v, "towerCard_2").name, "Channel 3")
            verify(findByName(v, "towerCard_0").isSelected)
        }

        function test_tower_bottom_bar() {
            const v = makeTower()
            NotificationCenter.post("towerNavigateDown")
            NotificationCenter.post("towerNavigateDown")
            compare(v.focusModel.focusedIndex, 2)
            compare(main.focusedChannelName, "Channel 3")
            NotificationCenter.post("towerNavigateUp")
            compare(main.focusedChannelName, "Channel 2")
        }

        function test_tower_search_narrows() {
            const v = makeTower()
            for (let i = 0; i < 15; ++i)
                keyClick(Qt.Key_Down)
            compare(main.focusedChannelName, "Channel 16")
            main.channelSearch = "Channel 1" // 1, 10..19: eleven channels
            tryCompare(main.contentArea.channels, "count", 11)
            compare(v.focusModel.focusedIndex, 10)
            compare(main.focusedChannelName, "Channel 19")
            main.channelSearch = "zzz"
            tryCompare(main.contentArea.channels, "count", 0)
            compare(main.focusedChannelName, "")
        }

        function test_tower_favourite_menu() {
            const v = makeTower()
            const card = findByName(v, "towerCard_0")
            verify(!card.favorite)
            mouseClick(card, card.width / 2, card.height / 2, Qt.RightButton)
            tryVerify(() => v.openMenu !== null && v.openMenu.opened)
            const menu = v.openMenu
            compare(menu.favorite, false)
            menu.toggle()
            menu.close()
            tryVerify(() => findByName(v, "towerCard_0").favorite)
            // and back, through the menu that now offers removal
            const again = findByName(v, "towerCard_0")
            mouseClick(again, again.width / 2, again.height / 2, Qt.RightButton)
            tryVerify(() => v.openMenu !== null && v.openMenu !== menu && v.openMenu.opened)
            const menu2 = v.openMenu
            compare(menu2.favorite, true)
            menu2.toggle()
            menu2.close()
            tryVerify(() => !findByName(v, "towerCard_0").favorite)
        }

        // The Menu key (or Shift+F10) opens the keyboard's card's menu over
        // it; Escape closes it and the keys go on in the layout.
        function test_menu_key_data() {
            return [
                { tag: "tower", layout: towerComponent, step: Qt.Key_Down, card: "towerCard_1" },
                { tag: "shelf", layout: shelfComponent, step: Qt.Key_Right, card: "shelfCard_1" },
                { tag: "grid", layout: gridComponent, step: Qt.Key_Right, card: "gridCell_1", steps: 2 },
                { tag: "grid, Shift+F10", layout: gridComponent, step: Qt.Key_Right, card: "gridCell_1", steps: 2,
                  shiftF10: true },
            ]
        }
        function test_menu_key(data) {
            const v = createTemporaryObject(data.layout, root)
            v.forceActiveFocus()
            tryVerify(() => findByName(v, data.card) !== null)
            for (let i = 0; i < (data.steps || 1); ++i)
                keyClick(data.step)
            if (data.shiftF10)
                keyClick(Qt.Key_F10, Qt.ShiftModifier)
            else
                keyClick(Qt.Key_Menu)
            tryVerify(() => v.openMenu !== null && v.openMenu.opened, 5000, "the menu opened")
            const menu = v.openMenu
            const card = findByName(v, data.card)
            compare(menu.parent, card, "the menu is the card's")
            // Over the card, not at the pointer.
            const at = menu.contentItem.mapToItem(card, 0, 0)
            verify(at.x >= 0 && at.x <= card.width && at.y >= 0 && at.y <= card.height,
                   "menu at " + at.x + "," + at.y)
            compare(menu.favorite, false)
            // The entry the arrows reach is plainly marked.
            keyClick(Qt.Key_Down)
            const entry = menu.itemAt(0)
            tryVerify(() => entry.highlighted, 2000, "the first entry is current")
            const a = entry.background.color, b = menu.background.color
            verify(Math.abs(a.r - b.r) + Math.abs(a.g - b.g) + Math.abs(a.b - b.b) > 0.3,
                   "current entry " + a + " on menu " + b)
            keyClick(Qt.Key_Escape)
            tryVerify(() => !menu.visible)
            tryVerify(() => v.activeFocus, 2000, "the layout has the keyboard again")
        }

        function test_grid_hover_and_click() {
            const v = createTemporaryObject(gridComponent, root)
            selectedSpy.target = v.hoverModel
            tryVerify(() => findByName(v, "gridCell_1") !== null)
            const cell = findByName(v, "gridCell_1")
            mouseMove(cell, cell.width / 2, cell.height / 2)
            tryCompare(main, "focusedChannelName", "Channel 2")
            compare(v.hoverModel.hoveredRow, 1)
            mouseClick(cell, cell.width / 2, cell.height / 2)
            compare(selectedSpy.count, 1)
            compare(selectedSpy.signalArguments[0][0], 1)
            compare(v.hoverModel.hoveredRow, 1)
            // The reported channel leaves the list: the focus is cleared.
            mouseMove(root, 2, 2)
            main.channelSearch = "Channel 7"
            tryCompare(main.contentArea.channels, "count", 1)
            compare(main.focusedChannelName, "")
            verify(v.count <= 20)
        }

        // The keyboard drives the grid as the pointer does: the card it moves
        // to is highlighted, reported and scrolled into view; Return plays it.
        function test_grid_keys_data() {
            // 1200 wide: six columns; twenty channels in four rows.
            return [
                { tag: "first arrow shows the first card", keys: [Qt.Key_Right], row: 0 },
                { tag: "right", keys: [Qt.Key_Right, Qt.Key_Right], row: 1 },
                { tag: "down a row", keys: [Qt.Key_Right, Qt.Key_Right, Qt.Key_Down], row: 7 },
                { tag: "left at the start stays", keys: [Qt.Key_Left, Qt.Key_Left], row: 0 },
                { tag: "end", keys: [Qt.Key_End], row: 19 },
                { tag: "page down two rows", keys: [Qt.Key_Down, Qt.Key_PageDown], row: 12 },
                { tag: "end, home shows the top margin", keys: [Qt.Key_End, Qt.Key_Home], row: 0, top: true },
            ]
        }
        function test_grid_keys(data) {
            const frame = createTemporaryObject(smallFrame, root)
            const v = createTemporaryObject(gridComponent, frame)
            v.forceActiveFocus()
            selectedSpy.target = v.hoverModel
            tryVerify(() => findByName(v, "gridCell_0") !== null)
            for (const k of data.keys)
                keyClick(k)
            compare(v.hoverModel.hoveredRow, data.row)
            tryCompare(main, "focusedChannelName", "Channel " + (data.row + 1))
            // In view, with its highlight.
            const cell = v.itemAtIndex(data.row)
            verify(cell !== null)
            verify(cell.isHovered)
            tryVerify(() => findByName(cell, "focusRing").visible, 1000, "the keyboard's card shows the ring")
            for (let i = 0; i < v.count; ++i) {
                const other = i === data.row ? null : v.itemAtIndex(i)
                if (other)
                    verify(!findByName(other, "focusRing").visible, "no ring on card " + i)
            }
            verify(cell.y >= v.contentY - 1 && cell.y + cell.height <= v.contentY + v.height + 1,
                   "cell " + cell.y + " in view at " + v.contentY)
            if (data.top)
                compare(v.contentY, v.originY - v.topMargin)
            keyClick(Qt.Key_Return)
            compare(selectedSpy.count, 1)
            compare(selectedSpy.signalArguments[0][0], data.row)
        }

        // Scrolled down, a new search starts at its first result.
        function test_grid_new_search_goes_to_the_top() {
            const frame = createTemporaryObject(smallFrame, root)
            const v = createTemporaryObject(gridComponent, frame)
            v.forceActiveFocus()
            tryVerify(() => findByName(v, "gridCell_0") !== null)
            keyClick(Qt.Key_End)
            tryVerify(() => v.contentY > 0)
            main.channelSearch = "Channel 1"
            tryCompare(v, "count", 11)
            tryCompare(v, "contentY", v.originY - v.topMargin)
            keyClick(Qt.Key_Right)
            compare(v.hoverModel.hoveredRow, 0)
        }

        // At the top, a search refills the cards on screen in place.
        function test_grid_search_refills_cards() {
            const v = createTemporaryObject(gridComponent, root)
            tryVerify(() => findByName(v, "gridCell_1") !== null)
            const cells = [findByName(v, "gridCell_0"), findByName(v, "gridCell_1")]
            main.channelSearch = "Channel 1" // 1, 10..19
            tryCompare(v, "count", 11)
            compare(findByName(v, "gridCell_0"), cells[0])
            compare(findByName(v, "gridCell_1"), cells[1])
            compare(cells[1].name, "Channel 10")
            compare(findByName(v, "gridCell_11"), null)
            main.channelSearch = ""
            tryCompare(v, "count", 20)
            compare(cells[1].name, "Channel 2")
            tryVerify(() => findByName(v, "gridCell_19") !== null)
        }

        function test_shelf_keys_and_hover() {
            const v = createTemporaryObject(shelfComponent, root)
            v.forceActiveFocus()
            selectedSpy.target = v.focusModel
            compare(main.focusedChannelName, "Channel 1")
            keyClick(Qt.Key_Right)
            compare(main.focusedChannelName, "Channel 2")
            keyClick(Qt.Key_Left)
            keyClick(Qt.Key_Left) // at the start: nothing
            compare(v.focusModel.focusedRow, 0)
            keyClick(Qt.Key_Return)
            compare(selectedSpy.count, 1)
            // A resting pointer moves the focus.
            // The card may be built in a later frame on a busy machine.
            tryVerify(() => findByName(v, "shelfSlot_2") !== null)
            const slot = findByName(v, "shelfSlot_2")
            mouseMove(slot, slot.width / 2, slot.height / 2)
            tryCompare(main, "focusedChannelName", "Channel 3")
            compare(findByName(v, "shelfHeaderName").text, "Channel 3")
            // The search drops the focused channel: the one now at its place.
            mouseMove(root, 2, 2)
            main.channelSearch = "Channel 1"
            tryCompare(main.contentArea.channels, "count", 11)
            compare(main.focusedChannelName, "Channel 11")
        }

        // A step moves the one glow and mirror to the newly focused card and
        // only hides the full content of the card it leaves.
        function test_shelf_step_keeps_items() {
            const v = createTemporaryObject(shelfComponent, root)
            v.forceActiveFocus()
            const first = findByName(v, "shelfCard_0")
            const glow = findByName(first, "shelfFocusGlow")
            const mirror = findByName(first, "shelfMirror")
            const full = findByName(first, "shelfFocusedContent")
            verify(glow && mirror && full)
            verify(glow.visible && full.visible)
            keyClick(Qt.Key_Right)
            const second = findByName(v, "shelfCard_1")
            compare(findByName(second, "shelfFocusGlow"), glow)
            compare(findByName(second, "shelfMirror"), mirror)
            verify(glow.visible)
            compare(findByName(first, "shelfFocusGlow"), null)
            compare(findByName(first, "shelfFocusedContent"), full)
            verify(!full.visible)
            keyClick(Qt.Key_Left)
            compare(findByName(first, "shelfFocusGlow"), glow)
            compare(findByName(first, "shelfFocusedContent"), full)
            verify(full.visible)
            verify(!findByName(second, "shelfFocusedContent").visible)
        }

        // A step centres the focused card; steps faster than the row scrolls,
        // past the cards already built, still end with it in the middle, and
        // the last card ends against the row's end margin.
        function test_shelf_centres_the_focused_card() {
            const v = createTemporaryObject(shelfComponent, root)
            v.forceActiveFocus()
            const row = v.row
            const centreOf = name => {
                const slot = findByName(v, name)
                return slot ? slot.mapToItem(row, slot.width / 2, 0).x : NaN
            }
            for (let i = 0; i < 3; ++i)
                keyClick(Qt.Key_Right)
            tryVerify(() => Math.abs(centreOf("shelfSlot_3") - row.width / 2) < 1, 3000, "card 3 centred")
            for (let i = 0; i < 5; ++i)
                keyClick(Qt.Key_Right)
            compare(v.focusModel.focusedRow, 8)
            tryVerify(() => Math.abs(centreOf("shelfSlot_8") - row.width / 2) < 1, 3000,
                      "card 8 centred")
            for (let i = 0; i < 11; ++i)
                keyClick(Qt.Key_Right)
            compare(v.focusModel.focusedRow, 19)
            tryVerify(() => Math.abs(centreOf("shelfSlot_19") + v.slotWidth / 2 - (row.width - row.rightMargin)) < 1,
                      3000, "last card at the end margin")
        }

        // Each channel rises in once, when a card first shows it: also a
        // card the row reuses for it, and never again for one that did.
        function test_shelf_entry_once_per_channel() {
            const v = createTemporaryObject(shelfComponent, root)
            const row = v.row
            tryVerify(() => findByName(v, "shelfCard_0") && findByName(v, "shelfCard_0").entryOffset === 0, 2000)
            const risen = {}
            const cards = () => {
                const out = []
                for (let i = 0; i < 20; ++i) {
                    const card = findByName(v, "shelfCard_" + i)
                    if (card && card.parent.visible)
                        out.push(card)
                }
                return out
            }
            for (const card of cards())
                risen[card.channelId] = true
            // Hops within one turn of the event loop: no rise advances, and
            // cards released by one hop are reused by the next.
            let shown = 0
            for (let at = 1; at < 20; ++at) {
                row.positionViewAtIndex(at, ListView.Beginning)
                for (const card of cards()) {
                    if (risen[card.channelId])
                        continue
                    risen[card.channelId] = true
                    ++shown
                    compare(card.entryOffset, 50, card.objectName + " rises in")
                }
            }
            verify(shown > 0)
            // Back at the start: the first channels do not rise again.
            tryVerify(() => findByName(v, "shelfCard_19").entryOffset === 0, 2000)
            row.positionViewAtIndex(0, ListView.Beginning)
            for (const card of cards())
                compare(card.entryOffset, 0, card.objectName + " stays")
        }

        function test_shelf_header_guide() {
            const v = createTemporaryObject(shelfComponent, root)
            compare(v.headerInfo.currentTitle, "Show 1")
            compare(v.headerInfo.nextTitle, "Later 1")
            const fill = findByName(v, "shelfHeaderFill")
            const track = findByName(v, "shelfHeaderTrack")
            fuzzyCompare(fill.width, track.width * 0.5, 1)
            tryVerify(() => findByName(v, "shelfHeaderLive").visible)
        }
    }
}
