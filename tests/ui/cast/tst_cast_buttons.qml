import QtQuick
import QtTest
import Kalvane

Item {
    id: window
    width: 700
    height: 700

    CompactCastButton { id: compact; x: 300; y: 600 }
    CastButtonView { id: controls; x: 300; y: 20 }
    // The player panel's row of buttons at the panel's width (too near the
    // top for the pill's list to open above it).
    PanelControlsCard { id: panelCard; x: 0; y: 200; width: 340; panelModel: PlayerPanelModel {} }

    TestCase {
        name: "CastButtons"
        when: windowShown

        function closeAll() {
            compact.showingPopover = false
            if (controls.popoverShown)
                mouseClick(controls)
            tryCompare(controls, "popoverShown", false)
        }

        function waitScanEnd() {
            tryCompare(CastService, "isScanning", false, 5000)
        }

        function test_1_compactScansAtOnce() {
            compare(CastService.count, 0)
            compare(CastService.isScanning, false)
            var starts = fakeRenderers.starts
            mouseClick(compact)
            compare(CastService.isScanning, true, "scan starts with the click")
            compare(fakeRenderers.starts, starts + 1)
            compare(compact.showingPopover, true)
            waitScanEnd()
            compare(CastService.scanStatus, "No devices found")
            // Any click with nothing listed and no scan running scans,
            // also the one that closes the list.
            mouseClick(compact)
            compare(compact.showingPopover, false)
            compare(CastService.isScanning, true)
            compare(fakeRenderers.starts, starts + 2)
            waitScanEnd()
        }

        function test_2_controlsButtonScansLater() {
            closeAll()
            compare(CastService.count, 0)
            var starts = fakeRenderers.starts
            mouseClick(controls)
            compare(controls.popoverShown, true)
            compare(CastService.isScanning, false, "no scan for the first 0.2 s")
            tryCompare(CastService, "isScanning", true, 2000)
            compare(fakeRenderers.starts, starts + 1)
            waitScanEnd()
            // A click while open only closes the list.
            mouseClick(controls)
            tryCompare(controls, "popoverShown", false)
            wait(400)
            compare(CastService.isScanning, false)
            compare(fakeRenderers.starts, starts + 1)
        }

        function test_3_noScanWithDevicesListed() {
            closeAll()
            CastService.startScanning()
            fakeRenderers.addNamed("Kitchen")
            waitScanEnd()
            compare(CastService.count, 1)
            var starts = fakeRenderers.starts
            mouseClick(compact)
            compare(CastService.isScanning, false)
            compact.showingPopover = false
            mouseClick(controls)
            wait(400)
            compare(CastService.isScanning, false)
            compare(fakeRenderers.starts, starts)
            closeAll()
        }

        function test_4_noNewScanWhileScanning() {
            closeAll()
            CastService.startScanning()
            fakeRenderers.addNamed("Den")
            var starts = fakeRenderers.starts
            mouseClick(controls)
            mouseClick(compact)
            wait(300)
            compare(fakeRenderers.starts, starts)
            compare(CastService.count, 1, "the list was not emptied")
            waitScanEnd()
            closeAll()
        }

        function test_5_castingTurnsButtonsBlue() {
            closeAll()
            compare(CastService.count, 1)
            CastService.castToId("vlc-Den")
            compare(CastService.isCasting, true)
            var icon = findChild(controls, "castButtonIcon")
            compare(icon.shown, "tv.fill")
            compare(findChild(compact, "compactCastIcon").shown, "tv.fill")
            // The pill gives way: every button of the panel's row stays
            // within the row (the seek bar's width plus its 4 on each side).
            var bar = findChild(panelCard, "seekBar")
            var rowLeft = bar.mapToItem(panelCard, -4, 0).x
            var rowRight = bar.mapToItem(panelCard, bar.width + 4, 0).x
            var expand = findChild(panelCard, "expandButton")
            var right = expand.mapToItem(panelCard, expand.width, 0).x
            verify(right <= rowRight + 0.5, "expand button ends at " + right + ", the row at " + rowRight)
            verify(findChild(panelCard, "playPauseButton").mapToItem(panelCard, 0, 0).x >= rowLeft - 0.5)
            compare(findChild(panelCard, "compactCastLabel").visible, false, "no room for the label")
            // With room, the pill says so.
            panelCard.width = 600
            tryCompare(findChild(panelCard, "compactCastLabel"), "visible", true)
            panelCard.width = 340
            CastService.stopCasting()
            compare(icon.shown, "tv.outline")
            compare(CastService.scanStatus, "", "a stop clears the status")
        }
            function ringShown(item) {
            var ring = findChild(item, "focusRing")
            return ring !== null && ring.visible
        }
        function deviceRow(list, name) {
            for (var i = 0; i < list.count; ++i) {
                var row = list.itemAtIndex(i)
                if (row && row.deviceName === name)
                    return row
            }
            return null
        }

        // The panel's pill is a Tab stop between the mute button and the
        // window buttons; its list takes the keyboard: the arrows move a
        // ring over the devices, Return picks, refresh is reached with Tab,
        // Escape closes and the pill has the keyboard back.
        function test_6_pillAndListByKeys() {
            closeAll()
            CastService.startScanning()
            fakeRenderers.addNamed("Hall")
            fakeRenderers.addNamed("Attic")
            waitScanEnd()
            verify(CastService.count >= 2)
            compare(CastService.isCasting, false)

            var mute = findChild(panelCard, "muteButton")
            var pill = findChild(panelCard, "compactCastButton")
            var openWindow = findChild(panelCard, "openWindowButton")
            mute.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Tab)
            verify(pill.activeFocus, "Tab goes from the mute button to the pill")
            verify(ringShown(pill), "the pill shows the ring")
            keyClick(Qt.Key_Tab)
            verify(openWindow.activeFocus, "and on to the window buttons")
            keyClick(Qt.Key_Backtab)
            verify(pill.activeFocus)

            keyClick(Qt.Key_Return)
            var popover = findChild(pill, "compactCastPopover")
            tryCompare(popover, "opened", true)
            var list = findChild(popover.contentItem, "castDeviceList")
            tryVerify(function() { return list.activeFocus }, 1000, "the list has the keyboard")
            compare(list.currentIndex, 0)
            verify(ringShown(list.itemAtIndex(0)), "the first device is ringed")
            keyClick(Qt.Key_Down)
            compare(list.currentIndex, 1)
            verify(!ringShown(list.itemAtIndex(0)))
            verify(ringShown(list.itemAtIndex(1)))
            var picked = list.itemAtIndex(1).deviceId
            keyClick(Qt.Key_Return)
            compare(CastService.isCasting, true)
            compare(CastService.selectedDeviceId, picked)
            keyClick(Qt.Key_Escape)
            tryCompare(popover, "visible", false)
            compare(pill.showingPopover, false)
            tryVerify(function() { return pill.activeFocus }, 1000, "the pill has the keyboard back")
            verify(ringShown(pill))

            // Opened again at once, the keyboard starts on the device cast
            // to; Space on it stops casting.
            keyClick(Qt.Key_Space)
            tryCompare(popover, "opened", true)
            tryVerify(function() { return list.activeFocus })
            compare(list.currentItem.deviceId, picked)
            verify(ringShown(list.currentItem))
            keyClick(Qt.Key_Space)
            compare(CastService.isCasting, false)

            // Refresh sits before the devices; after its scan the keyboard
            // is still on it.
            keyClick(Qt.Key_Backtab)
            var refresh = findChild(popover.contentItem, "castRefreshButton")
            verify(refresh.activeFocus, "Backtab reaches refresh")
            verify(ringShown(refresh))
            var starts = fakeRenderers.starts
            keyClick(Qt.Key_Space)
            compare(CastService.isScanning, true)
            compare(fakeRenderers.starts, starts + 1)
            fakeRenderers.addNamed("Hall")
            fakeRenderers.addNamed("Attic")
            waitScanEnd()
            tryVerify(function() { return refresh.activeFocus })
            verify(ringShown(refresh))
            keyClick(Qt.Key_Down)
            verify(list.activeFocus, "Down goes into the devices")
            keyClick(Qt.Key_Escape)
            tryCompare(popover, "visible", false)
            tryVerify(function() { return pill.activeFocus })
        }

        // The player bar's cast button works the same way.
        function test_7_controlsButtonByKeys() {
            closeAll()
            verify(CastService.count >= 2)
            var button = findChild(controls, "castButton")
            button.forceActiveFocus(Qt.TabFocusReason)
            verify(ringShown(button))
            keyClick(Qt.Key_Return)
            tryCompare(controls, "popoverShown", true)
            var popover = findChild(controls, "castButtonPopover")
            var list = findChild(popover.contentItem, "castDeviceList")
            tryVerify(function() { return list.activeFocus })
            verify(ringShown(list.currentItem))
            keyClick(Qt.Key_End)
            compare(list.currentIndex, list.count - 1)
            keyClick(Qt.Key_Home)
            compare(list.currentIndex, 0)
            keyClick(Qt.Key_Escape)
            tryCompare(controls, "popoverShown", false)
            tryVerify(function() { return button.activeFocus })
            verify(ringShown(button))
        }
    }
}
