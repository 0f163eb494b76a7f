import QtQuick
import QtTest
import Kalvane

Item {
    id: top
    width: 760
    height: 900

    Loader {
        id: loader
        anchors.fill: parent
        focus: true
        sourceComponent: SettingsView {}
    }
    SignalSpy { id: closeSpy; target: loader.item; signalName: "closeRequested" }
    SignalSpy { id: savedSpy; target: loader.item ? loader.item.viewModel : null; signalName: "recordSaved" }

    TestCase {
        name: "SettingsSections"
        when: windowShown

        function view() { return loader.item }
        function shown(name) {
            const item = findChild(view(), name)
            verify(item !== null, name + " exists")
            return item.visible
        }
        // A fresh screen, as each host makes one.
        function reopen() {
            loader.active = false
            loader.active = true
            tryVerify(() => view() !== null)
            closeSpy.clear()
            savedSpy.clear()
        }

        function test_1_sectionsInOrder() {
            const names = ["generalSection", "languageSection", "parentalSection", "serverTestingSection",
                           "serverSyncSection", "playerSection", "epgSection", "subtitlesSection",
                           "subtitleProviderSection", "recordingSection", "diagnosticsSection", "aboutSection",
                           "actionsSection"]
            const list = findChild(view(), "sections")
            let last = -1
            for (const n of names) {
                const s = findChild(view(), n)
                verify(s !== null, n)
                verify(s.visible, n + " shown")
                const y = s.mapToItem(list, 0, 0).y
                verify(y > last, n + " below the one before")
                last = y
            }
        }

        function test_serverRowsFollowAutoTestAndTheList() {
            SettingsManager.autoTestServers = false
            for (const n of ["cacheDurationRow", "timeoutRow", "notificationsRow", "clearCacheRow"])
                verify(!shown(n), n + " hidden while automatic tests are off")
            verify(shown("autoTestRow"))
            SettingsManager.autoTestServers = true
            for (const n of ["cacheDurationRow", "timeoutRow", "notificationsRow", "clearCacheRow"])
                verify(shown(n), n + " shown")
            SettingsManager.testCacheDuration = 900
            compare(findChild(view(), "cacheDurationRow").value, "15 min")
            SettingsManager.testCacheDuration = 3600
            SettingsManager.autoTestServers = false
            // No servers: no manual test, no summary, no server diagnostics,
            // no export; no run has ended yet.
            verify(!shown("manualTestRow"))
            verify(!shown("statusSummaryRow"))
            verify(!shown("lastTestRow"))
            verify(!shown("testProgressBlock"))
            verify(!shown("serverDiagnosticsButton"))
            verify(!findChild(view(), "exportButton").enabled)
            verify(findChild(view(), "importButton").enabled)
            verify(!shown("manualDisconnectRow"))
            ServerManager.userDidManualDisconnect = true
            verify(shown("manualDisconnectRow"))
            ServerManager.userDidManualDisconnect = false
            verify(!shown("manualDisconnectRow"))
        }

        function test_parentalSummaryFollowsTheSwitch() {
            ParentalControlManager.isEnabled = false
            verify(shown("parentalStatusRow"))
            verify(shown("parentalConfigureButton"))
            verify(!shown("parentalChangePinButton"))
            verify(!shown("parentalBlockedRow"))
            compare(findChild(view(), "parentalStatusRow").icon, "shield.slash")
            ParentalControlManager.isEnabled = true
            verify(shown("parentalChangePinButton"))
            verify(shown("parentalBlockedRow"))
            compare(findChild(view(), "parentalStatusRow").icon, "checkmark.shield.fill")
            ParentalControlManager.isEnabled = false
        }

        function test_subtitleRowsFollowTheirSwitches() {
            const m = view().subtitleModel
            m.resetSubtitleSettings()
            verify(shown("folderRow"))
            verify(!shown("clearFolderButton"))
            verify(!shown("folderCaption"))
            verify(shown("opacityRow"))
            verify(shown("backgroundColorWell"))
            compare(findChild(view(), "opacityRow").value, "70%")

            m.setGlobalSubtitleDirectoryUrl("file:///media/subs")
            verify(shown("clearFolderButton"))
            verify(shown("folderCaption"))
            m.autoLoad = false
            verify(!shown("folderRow"))
            verify(!shown("folderCaption"))
            compare(m.globalSubtitleDirectory, "/media/subs")
            m.autoLoad = true
            verify(shown("folderCaption"))
            findChild(view(), "clearFolderButton").clicked()
            compare(m.globalSubtitleDirectory, "")

            m.backgroundTransparent = true
            verify(!shown("opacityRow"))
            verify(!shown("backgroundColorWell"))
            m.resetSubtitleSettings()
        }

        function test_guideHintOrDetectionLine() {
            verify(shown("timezoneHint"))
            verify(!shown("detectedLine"))
            compare(findChild(view(), "catchupPicker").currentText, "UTC+0")
            compare(findChild(view(), "timeshiftPicker").currentText, "0")
        }

        function test_playerRowsFollowTheMode() {
            const vm = view().viewModel
            verify(!shown("externalPlayerRow"))
            verify(!shown("fallbackRow"))
            verify(!shown("preferVlcRow"))
            verify(shown("bufferRow"))
            compare(findChild(view(), "bufferRow").value, "10s")

            closeSpy.clear()
            savedSpy.clear()
            testClock.advance(2000)
            vm.pickPlayerMode("External VLC")
            tryCompare(savedSpy, "count", 1) // the pick saved, and the screen stays for more
            compare(closeSpy.count, 0)
            verify(shown("externalPlayerRow"))
            compare(findChild(view(), "externalPlayerRow").value, "player.not_set")
            verify(!shown("testPlayerButton"))

            // Within a second the player drops the pick: the screen stays.
            testClock.advance(300)
            vm.pickPlayerMode("Auto")
            wait(50)
            compare(savedSpy.count, 1)
            verify(shown("externalPlayerRow"))

            reopen()
            testClock.advance(1100)
            view().viewModel.pickPlayerMode("Auto")
            tryCompare(savedSpy, "count", 1)
            compare(closeSpy.count, 0)
            verify(!shown("externalPlayerRow"))
            verify(shown("fallbackRow"))
            verify(shown("preferVlcRow"))
        }

        // The reset asks first; cancelling it changes nothing.
        function test_resetAsksFirst() {
            reopen()
            const vm = view().viewModel
            vm.themeIndex = 0
            findChild(view(), "resetButton").clicked()
            const alert = view().alert
            tryVerify(() => alert.opened)
            compare(alert.title, Lang.localized("settings.reset"))
            compare(vm.themeIndex, 0)
            compare(closeSpy.count, 0)
            findChild(alert.contentItem, "alertFirstButton").clicked()
            tryVerify(() => !alert.visible)
            compare(vm.themeIndex, 0)
            compare(closeSpy.count, 0)

            findChild(view(), "resetButton").clicked()
            tryVerify(() => alert.opened)
            findChild(alert.contentItem, "alertActionButton").clicked()
            compare(vm.themeIndex, 1)
            compare(closeSpy.count, 1)
        }

        // An alert's action button is filled with the accent under white
        // text, in both themes (it was a light grey under white text).
        function test_alertActionButtonIsAccent_data() {
            return [{ tag: "dark", theme: 1 }, { tag: "light", theme: 0 }]
        }
        function test_alertActionButtonIsAccent(data) {
            reopen()
            view().viewModel.themeIndex = data.theme
            const alert = view().alert
            alert.inform("Title", "Message", "server.test_now", () => {})
            tryVerify(() => alert.opened)
            const action = findChild(alert.contentItem, "alertActionButton")
            verify(action.visible && action.highlighted)
            verify(Qt.colorEqual(action.background.color, Theme.accent), String(action.background.color))
            verify(Qt.colorEqual(action.contentItem.color, "white"), String(action.contentItem.color))
            keyClick(Qt.Key_Escape)
            tryVerify(() => !alert.visible)
            view().viewModel.themeIndex = 1
        }

        // Escape closes a sheet or alert on the screen, not the screen.
        function test_escapeClosesTheTopmost() {
            reopen()
            view().forceActiveFocus()
            const alert = view().alert
            alert.inform("Title", "Message")
            tryVerify(() => alert.opened)
            keyClick(Qt.Key_Escape)
            tryVerify(() => !alert.visible)
            compare(closeSpy.count, 0)
            view().showChangePIN = true
            const pin = findChild(view(), "changePinSheet")
            tryVerify(() => pin.opened)
            keyClick(Qt.Key_Escape)
            tryVerify(() => !pin.visible)
            compare(view().showChangePIN, false)
            compare(closeSpy.count, 0)
        }

        // The parental sheet is shorter than its content in a small window:
        // the wheel scrolls it.
        function test_parentalSheetScrollsWithTheWheel() {
            reopen()
            const fullHeight = top.height
            top.height = 280
            view().showParentalSettings = true
            const sheet = findChild(view(), "parentalSettingsSheet")
            tryVerify(() => sheet.opened && sheet.item !== null)
            const scroller = findChild(sheet.item, "parentalScroller")
            verify(scroller !== null)
            const flick = scroller.contentItem
            tryVerify(() => flick.contentHeight > flick.height + 60, 5000, "content taller than the sheet")
            compare(flick.contentY, 0)
            mouseWheel(scroller, scroller.width / 2, scroller.height / 2, 0, -360)
            tryVerify(() => flick.contentY > 0, 5000, "the wheel scrolls the sheet")
            view().showParentalSettings = false
            tryVerify(() => !sheet.visible)
            top.height = fullHeight
        }

        // In a short window, Tab to a control below the visible part shows
        // its ring and scrolls the page or sheet so it is in sight.
        function test_tabRevealsTheControl_data() {
            return [{ tag: "settings reset", sheet: "", scroller: "settingsScroller", name: "resetButton" },
                    { tag: "settings apply", sheet: "", scroller: "settingsScroller", name: "applyButton" },
                    { tag: "parental sheet", sheet: "parentalSettingsSheet", scroller: "parentalScroller", name: "setUpPinButton" }]
        }
        function test_tabRevealsTheControl(data) {
            reopen()
            const fullHeight = top.height
            top.height = 280
            let scope = view()
            let sheet = null
            if (data.sheet) {
                view().showParentalSettings = true
                sheet = findChild(view(), data.sheet)
                tryVerify(() => sheet.opened && sheet.item !== null)
                scope = sheet.item
            } else {
                view().forceActiveFocus()
            }
            const button = findChild(scope, data.name)
            verify(button !== null)
            tryVerify(() => button.visible && button.enabled)
            const flick = findChild(scope, data.scroller).contentItem
            tryVerify(() => flick.contentHeight > flick.height + 60, 5000, "content taller than the view")
            compare(flick.contentY, 0)
            let steps = 0
            while (!button.activeFocus && steps++ < 200)
                keyClick(Qt.Key_Tab)
            verify(button.activeFocus, "Tab reaches " + data.name)
            tryVerify(() => findChild(button, "focusRing").visible, 1000, "the focus ring shows")
            const box = button.mapToItem(flick, 0, 0, button.width, button.height)
            verify(box.y >= 0 && box.y + box.height <= flick.height,
                   "in sight: " + box.y + "+" + box.height + " of " + flick.height)
            if (sheet) {
                keyClick(Qt.Key_Escape)
                tryVerify(() => !sheet.visible)
                compare(view().showParentalSettings, false)
                compare(closeSpy.count, 0)
            }
            top.height = fullHeight
        }

        // The small filled buttons are reached by Tab, show the ring there
        // and are pressed by Space as by Return.
        function test_pillButtonsFromTheKeyboard_data() {
            return [{ tag: "space", key: Qt.Key_Space }, { tag: "return", key: Qt.Key_Return },
                    { tag: "enter", key: Qt.Key_Enter }]
        }
        function test_pillButtonsFromTheKeyboard(data) {
            reopen()
            SettingsManager.autoTestServers = true
            const button = findChild(view(), "clearCacheButton")
            verify(button.visible && button.enabled)
            view().forceActiveFocus()
            let steps = 0
            while (!button.activeFocus && steps++ < 200)
                keyClick(Qt.Key_Tab)
            verify(button.activeFocus, "Tab reaches the Clear button")
            const ring = findChild(button, "focusRing")
            verify(ring !== null)
            tryVerify(() => ring.visible, 1000, "the focus ring shows")

            const alert = view().alert
            verify(!alert.visible)
            keyClick(data.key)
            tryVerify(() => alert.opened, 2000, "the button acted")
            keyClick(Qt.Key_Escape)
            tryVerify(() => !alert.visible)
            SettingsManager.autoTestServers = false
        }

        // With nothing in the page taking them, the page keys, Home and End
        // scroll the settings page.
        function test_pageKeysScrollThePage() {
            reopen()
            const page = findChild(view(), "settingsScroller").contentItem
            tryVerify(() => page.contentHeight > page.height * 2, 2000, "a page taller than two screens")
            page.contentY = 0
            view().forceActiveFocus()
            keyClick(Qt.Key_PageDown)
            verify(page.contentY > page.height / 2, "PageDown scrolls about a screen: " + page.contentY)
            verify(page.contentY < page.height, "not more: " + page.contentY)
            const first = page.contentY
            keyClick(Qt.Key_PageDown)
            verify(page.contentY > first)
            keyClick(Qt.Key_PageUp)
            compare(page.contentY, first)
            keyClick(Qt.Key_End)
            compare(page.contentY, page.contentHeight - page.height)
            keyClick(Qt.Key_PageDown)
            compare(page.contentY, page.contentHeight - page.height)
            keyClick(Qt.Key_Home)
            compare(page.contentY, 0)
            keyClick(Qt.Key_PageUp)
            compare(page.contentY, 0)
        }

        // The subtitle colour swatches are Tab stops with the ring, and Space
        // or Return opens the colour dialog for that colour; the buttons that
        // open a dialog do so from the keyboard too. Once the dialog closes the
        // control that opened it has the keyboard and its ring back.
        function test_dialogsFromTheKeyboard_data() {
            return [{ tag: "text colour, space", name: "textColorWell", dialog: "subtitleColorDialog", target: "text", key: Qt.Key_Space },
                    { tag: "background colour, return", name: "backgroundColorWell", dialog: "subtitleColorDialog", target: "background", key: Qt.Key_Return },
                    { tag: "subtitle folder", name: "browseFolderButton", dialog: "subtitleFolderDialog", key: Qt.Key_Space, list: "folderDialogListView" },
                    { tag: "import", name: "importButton", dialog: "importDialog", key: Qt.Key_Return, list: "fileDialogListView" }]
        }
        function test_dialogsFromTheKeyboard(data) {
            reopen()
            view().subtitleModel.backgroundTransparent = false
            view().subtitleModel.autoLoad = true
            const control = findChild(view(), data.name)
            verify(control !== null && control.visible)
            view().forceActiveFocus()
            let steps = 0
            while (!control.activeFocus && steps++ < 200)
                keyClick(Qt.Key_Tab)
            verify(control.activeFocus, "Tab reaches " + data.name)
            const ring = findChild(control, "focusRing")
            if (ring)
                tryVerify(() => ring.visible, 1000, "the ring shows")
            else
                verify(control.visualFocus, "the control shows the focus")
            const dialog = findChild(view(), data.dialog)
            verify(dialog !== null)
            verify(!dialog.visible)
            keyClick(data.key)
            tryVerify(() => dialog.visible, 2000, "the key opens the dialog")
            if (data.target)
                compare(dialog.target, data.target)
            if (data.list) {
                // The file or folder list (or its current row) has the
                // keyboard, the row marked; Tab goes on inside the dialog,
                // not behind it.
                const focusedList = () => {
                    for (let p = top.Window.activeFocusItem; p; p = p.parent)
                        if (p.objectName === data.list)
                            return p
                    return null
                }
                tryVerify(() => focusedList() !== null, 2000, "the dialog opens with the keyboard in its list")
                const list = focusedList()
                if (list.count > 0)
                    tryVerify(() => list.currentItem !== null && list.currentItem.highlighted, 1000, "its current row shows")
                const first = top.Window.activeFocusItem
                keyClick(Qt.Key_Tab)
                const next = top.Window.activeFocusItem
                verify(next !== null && next !== first && next !== control, "Tab moves on inside the dialog")
            }
            wait(100)
            dialog.reject()
            tryVerify(() => !dialog.visible)
            tryVerify(() => control.activeFocus, 2000, "the opener has the keyboard back")
            if (ring)
                tryVerify(() => ring.visible, 1000, "and its ring")
            else
                tryVerify(() => control.visualFocus, 1000, "and shows it")
        }

        // Tab reaches the small buttons of the recording and subtitle service
        // cards, and a ring shows on each.
        function test_ringsWhereTabLands_data() {
            return [{ tag: "recordings folder", name: "openRecordingsFolderButton" },
                    { tag: "scheduled recordings", name: "manageScheduledButton" },
                    { tag: "show password", name: "eyeButton" },
                    { tag: "register link", name: "registerLink" }]
        }
        function test_ringsWhereTabLands(data) {
            reopen()
            const control = findChild(view(), data.name)
            verify(control !== null)
            tryVerify(() => control.visible, 2000, data.name + " shown")
            view().forceActiveFocus()
            let steps = 0
            while (!control.activeFocus && steps++ < 200)
                keyClick(Qt.Key_Tab)
            verify(control.activeFocus, "Tab reaches " + data.name)
            const ring = findChild(control, "focusRing")
            verify(ring !== null, "a ring for " + data.name)
            tryVerify(() => ring.visible, 1000, "the ring shows")
        }

        // An alert or sheet opened from the keyboard takes it (an alert on its
        // first button), Escape closes it alone, and the control that opened
        // it has the keyboard and its ring back.
        function test_popupsTakeAndGiveBackTheKeyboard_data() {
            return [{ tag: "reset confirmation", opener: "resetButton", popup: "settingsAlert", first: "alertFirstButton" },
                    { tag: "parental sheet", opener: "parentalConfigureButton", popup: "parentalSettingsSheet" }]
        }
        function test_popupsTakeAndGiveBackTheKeyboard(data) {
            reopen()
            const vm = view().viewModel
            vm.themeIndex = 0
            const opener = findChild(view(), data.opener)
            verify(opener !== null)
            view().forceActiveFocus()
            let steps = 0
            while (!opener.activeFocus && steps++ < 200)
                keyClick(Qt.Key_Tab)
            verify(opener.activeFocus)
            keyClick(Qt.Key_Return)
            const popup = data.popup === "settingsAlert" ? view().alert : findChild(view(), data.popup)
            tryVerify(() => popup.opened, 2000, "opened")
            if (data.first) {
                const first = findChild(popup.contentItem, data.first)
                tryVerify(() => first.activeFocus, 1000, "the first button has the keyboard")
                verify(first.visualFocus, "with its ring")
            }
            keyClick(Qt.Key_Escape)
            tryVerify(() => !popup.visible)
            compare(closeSpy.count, 0)
            compare(vm.themeIndex, 0)
            tryVerify(() => opener.activeFocus, 1000, "the opener has the keyboard back")
            tryVerify(() => findChild(opener, "focusRing").visible, 1000, "and its ring")
        }

        // The parental sheet's Done sits apart from the screen it closes:
        // over it, it hid the header's Lock Now and what scrolled under it.
        function test_parentalDoneCoversNothing() {
            reopen()
            view().showParentalSettings = true
            const sheet = findChild(view(), "parentalSettingsSheet")
            tryVerify(() => sheet.opened && sheet.item !== null)
            const done = findChild(sheet.item, "parentalSettingsDone")
            const scroller = findChild(sheet.item, "parentalScroller")
            verify(done !== null && scroller !== null)
            const a = done.mapToItem(null, 0, 0, done.width, done.height)
            const b = scroller.mapToItem(null, 0, 0, scroller.width, scroller.height)
            const overlaps = a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height
            verify(!overlaps, "Done at " + JSON.stringify(a) + ", the screen at " + JSON.stringify(b))
            verify(a.y + a.height <= sheet.y + sheet.height + 0.5, "Done inside the sheet")
            done.clicked()
            tryVerify(() => !sheet.visible)
        }

        function test_zLanguageRelabelsAtOnce() {
            reopen()
            findChild(view(), "language_hr").clicked()
            compare(SettingsManager.appLanguage, "hr")
            compare(Lang.localized("general.general"), "Općenito")
            compare(findChild(view(), "themeRow").value, "Tamna")
            compare(closeSpy.count, 0) // no save, no close
            findChild(view(), "language_en").clicked()
            compare(SettingsManager.appLanguage, "en")
            compare(findChild(view(), "themeRow").value, "Dark")
        }
    }
}
