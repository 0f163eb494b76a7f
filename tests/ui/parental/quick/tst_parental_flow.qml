import QtQuick
import QtTest
import Kalvane

Item {
    id: top
    width: 600
    height: 820

    ParentalControlSettingsView {
        id: view
        anchors.fill: parent
    }

    TestCase {
        id: tc
        name: "ParentalFlow"
        when: windowShown

        function padItem() { return findChild(view, "pinPadSheet").item }
        function pickerItem() { return findChild(view, "categoryPickerSheet").item }

        function typePin(digits) {
            const pad = padItem()
            verify(pad !== null, "pad shown")
            for (const d of digits)
                mouseClick(findChild(pad, "padKey_" + d))
            wait(250)
            tryCompare(pad.model, "isBusy", false)
        }

        function test_1_setupLockUnlock() {
            tryCompare(ParentalControlManager, "isPINLoaded", true)
            compare(view.model.layout, ParentalSettingsModel.SetupCard)
            verify(findChild(view, "setupCard").visible)

            mouseClick(findChild(view, "setUpPinButton"))
            tryVerify(() => padItem() !== null)
            compare(padItem().model.title, "Set Up PIN")
            typePin("1357")
            compare(padItem().model.subtitle, "Re-enter PIN to confirm")
            typePin("1357")
            tryCompare(view.model, "layout", ParentalSettingsModel.Unlocked)
            tryVerify(() => padItem() === null)
            verify(findChild(view, "statusMessage").visible)
            compare(findChild(view, "statusLine").text, "Active \u2022 Unlocked")
            // The scan ran after setup: two adult groups of the playlist are blocked.
            tryCompare(ParentalControlManager, "blockedLiveCount", 2)

            mouseClick(findChild(view, "lockNowButton"))
            compare(view.model.layout, ParentalSettingsModel.Locked)
            compare(findChild(view, "statusLine").text, "Active \u2022 Locked")
            verify(findChild(view, "unlockPrompt").visible)

            mouseClick(findChild(view, "unlockSettingsButton"))
            tryVerify(() => padItem() !== null)
            compare(padItem().model.title, "Enter PIN")
            typePin("0000")
            compare(padItem().model.errorMessage, "Incorrect PIN")
            typePin("1357")
            tryCompare(view.model, "layout", ParentalSettingsModel.Unlocked)
            tryVerify(() => padItem() === null)
        }

        function test_2_keywords() {
            const field = findChild(view, "keywordField")
            verify(!findChild(view, "keywordChips").visible)
            field.forceActiveFocus()
            for (const c of " Foo ")
                keyClick(c)
            verify(findChild(view, "addKeywordButton").enabled)
            keyClick(Qt.Key_Return)
            compare(ParentalControlManager.blockedKeywords, ["foo"])
            compare(field.text, "")
            verify(!findChild(view, "addKeywordButton").enabled)
            tryVerify(() => findChild(view, "keywordChips").visible)
            const chip = findChild(view, "chip_foo")
            verify(chip !== null)
            mouseClick(findChild(view, "removeChip_foo"))
            compare(ParentalControlManager.blockedKeywords.length, 0)
        }

        function test_3_picker() {
            ParentalControlManager.isEnabled = true
            mouseClick(findChild(view, "liveCategoriesRowManage"))
            tryVerify(() => pickerItem() !== null)
            const picker = pickerItem()
            compare(findChild(picker, "pickerTitle").text, "Live TV Categories")
            compare(picker.model.count, 6)
            compare(findChild(picker, "pickerBadge").text, "2 blocked")

            // Lower-case search text finds upper-case names.
            picker.model.searchText = "sus"
            compare(picker.model.count, 1)
            picker.model.searchText = "zzz"
            compare(picker.model.count, 0)

            mouseClick(findChild(picker, "unblockAll"))
            compare(ParentalControlManager.blockedLiveCount, 0)
            compare(findChild(picker, "pickerBadge").text, "0 blocked")
            // Block All Adult scans every category, not the filtered list, and
            // matches inside longer words.
            mouseClick(findChild(picker, "blockAllAdult"))
            compare(ParentalControlManager.blockedLiveCount, 3)
            verify(ParentalControlManager.isLiveCategoryBlocked("Sussex Live"))

            picker.model.searchText = ""
            compare(picker.model.count, 6)
            mouseClick(findChild(picker, "pickerClose"))
            tryVerify(() => pickerItem() === null)
            compare(findChild(view, "liveCategoriesRowSubtitle").text, "3 blocked")
        }

        // Tab reaches each small control of the unlocked screen and of the
        // category picker, and a ring shows on it there.
        function test_4_ringsWhereTabLands_data() {
            return [{ tag: "keyword field", name: "keywordField" },
                    { tag: "add keyword", name: "addKeywordButton", typed: "casino" },
                    { tag: "remove keyword", name: "removeChip_casino", added: "casino" },
                    { tag: "picker close", picker: true, name: "pickerClose" },
                    { tag: "picker search", picker: true, name: "pickerSearch", ringOnParent: true },
                    { tag: "picker list", picker: true, name: "pickerList", ringOnCurrent: true }]
        }
        function test_4_ringsWhereTabLands(data) {
            tryCompare(view.model, "layout", ParentalSettingsModel.Unlocked)
            if (data.added)
                ParentalControlManager.addKeyword(data.added)
            let scope = view
            if (data.picker) {
                findChild(view, "liveCategoriesRowManage").clicked()
                tryVerify(() => pickerItem() !== null)
                scope = pickerItem()
            }
            const find = (item) => {
                if (item.objectName === data.name)
                    return item
                for (let i = 0; i < item.children.length; ++i) {
                    const found = find(item.children[i])
                    if (found)
                        return found
                }
                return null
            }
            const control = find(scope)
            verify(control !== null, data.name)
            findChild(view, "keywordField").text = ""
            view.model.newKeyword = data.typed || ""
            view.forceActiveFocus()
            if (data.picker)
                scope.forceActiveFocus()
            let steps = 0
            while (!control.activeFocus && steps++ < 60)
                keyClick(Qt.Key_Tab)
            verify(control.activeFocus, "Tab reaches " + data.name)
            const ring = findChild(data.ringOnParent ? control.parent
                                   : data.ringOnCurrent ? control.currentItem : control, "focusRing")
            verify(ring !== null, "a ring for " + data.name)
            tryVerify(() => ring.visible, 1000, "the ring shows")
            view.model.newKeyword = ""
            if (data.added)
                ParentalControlManager.removeKeyword(data.added)
            if (data.picker) {
                keyClick(Qt.Key_Escape)
                tryVerify(() => pickerItem() === null)
            }
        }

        // The picker's list is one Tab stop, however many categories: Up and
        // Down move the ring, Space or Return lock and unlock the ringed row.
        function test_5_pickerListByKeys() {
            tryCompare(view.model, "layout", ParentalSettingsModel.Unlocked)
            findChild(view, "liveCategoriesRowManage").clicked()
            tryVerify(() => pickerItem() !== null)
            const picker = pickerItem()
            verify(findChild(picker, "pickerList").count > 3)
            findChild(picker, "pickerSearch").forceActiveFocus()
            // Once round the picker: the list is passed once, no lock is a stop.
            let stops = []
            const list = findChild(picker, "pickerList")
            for (let i = 0; i < 12; ++i) {
                keyClick(Qt.Key_Tab)
                // The list hands the keyboard on to its current row.
                let stop = picker.Window.activeFocusItem
                for (let p = stop; p; p = p.parent)
                    if (p === list)
                        stop = list
                const name = String(stop ? stop.objectName : "")
                verify(!name.startsWith("lock_"), "Tab stops on " + name)
                stops.push(name)
            }
            const around = stops.indexOf("pickerSearch") + 1
            verify(around > 0, "Tab comes back to the search: " + stops)
            compare(stops.slice(0, around).filter(n => n === "pickerList").length, 1, String(stops))

            list.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Home)
            compare(list.currentIndex, 0)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Down)
            compare(list.currentIndex, 2)
            const row = list.currentItem
            const ring = findChild(row, "focusRing")
            verify(ring !== null)
            tryVerify(() => ring.visible, 1000, "the ringed row shows it")
            verify(!findChild(list.itemAtIndex(0), "focusRing").visible, "one ring only")
            const name = row.name
            const was = ParentalControlManager.isLiveCategoryBlocked(name)
            keyClick(Qt.Key_Space)
            compare(ParentalControlManager.isLiveCategoryBlocked(name), !was)
            compare(list.currentIndex, 2)
            keyClick(Qt.Key_Return)
            compare(ParentalControlManager.isLiveCategoryBlocked(name), was)
            keyClick(Qt.Key_End)
            compare(list.currentIndex, list.count - 1)
            keyClick(Qt.Key_Up)
            compare(list.currentIndex, list.count - 2)

            keyClick(Qt.Key_Escape)
            tryVerify(() => pickerItem() === null)
        }
    }
}
