import QtQuick
import QtTest
import Kalvane

Item {
    id: window
    width: 700
    height: 700

    CompactCastButton { id: compact; x: 300; y: 600 }
    CastButtonView { id: controls; x: 300; y: 20 }
    // The player panel's row of buttons at the panel's width.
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
    }
}
