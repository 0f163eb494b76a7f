import QtQuick
import QtQuick.Controls
import Kalvane

// The cast popover's content: header, status line, devices (or the empty
// state) and, while casting, a bar with a stop button. Every action is one
// call on the cast manager; everything shown is read from it.
Rectangle {
    id: list
    property var castManager: CastService
    readonly property bool scanning: castManager ? castManager.isScanning : false
    readonly property int deviceCount: castManager ? castManager.count : 0
    property bool refreshHadKeys: false

    // Where the keyboard starts when the list opens: on the devices (the one
    // cast to, else the first) when it opened by keys, else on the list
    // itself, where the first arrow enters the devices.
    function takeKeys(byKeys) {
        if (byKeys && deviceCount > 0) {
            let at = 0
            devices.forceLayout()
            for (let i = 0; i < deviceCount; ++i) {
                const row = devices.itemAtIndex(i)
                if (row && row.isSelected)
                    at = i
            }
            enterDevices(at)
        } else if (byKeys && refresh.visible) {
            refresh.forceActiveFocus(Qt.TabFocusReason)
        } else if (byKeys && scanAgain.visible) {
            scanAgain.forceActiveFocus(Qt.TabFocusReason)
        } else {
            list.forceActiveFocus()
        }
    }
    function enterDevices(at) {
        devices.currentIndex = at
        devices.positionViewAtIndex(at, ListView.Contain)
        devices.forceActiveFocus(Qt.TabFocusReason)
    }
    // Keys that reach the list itself: the arrows go into the devices.
    Keys.onPressed: (event) => {
        switch (event.key) {
        case Qt.Key_Up: case Qt.Key_Down: case Qt.Key_Home: case Qt.Key_End:
            if (deviceCount > 0) {
                enterDevices(event.key === Qt.Key_Up || event.key === Qt.Key_End ? deviceCount - 1 : 0)
                event.accepted = true
            }
            break
        default:
            break
        }
    }
    // A refresh made from the keyboard leaves the keyboard on refresh once
    // the scan is over (it hides while scanning).
    onScanningChanged: {
        if (!scanning && refreshHadKeys && refresh.visible) {
            refreshHadKeys = false
            refresh.forceActiveFocus(Qt.TabFocusReason)
        }
    }

    width: 300
    implicitWidth: 300
    implicitHeight: column.implicitHeight
    color: Theme.surface

    Column {
        id: column
        width: parent.width
        spacing: 0

        // Header
        Rectangle {
            width: parent.width
            height: 44
            color: Theme.surfaceRaised
            Text {
                anchors.left: parent.left
                anchors.leftMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                text: Lang.revision, Lang.localized("cast.cast_to_device")
                textFormat: Text.PlainText
                font.pixelSize: 15
                font.bold: true
                color: Theme.text
            }
            BusyIndicator {
                objectName: "castHeaderSpinner"
                visible: list.scanning
                running: visible
                anchors.right: parent.right
                anchors.rightMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                width: 34; height: 34
                scale: 0.7
                palette.dark: Theme.text
            }
            AbstractButton {
                id: refresh
                objectName: "castRefreshButton"
                visible: !list.scanning
                anchors.right: parent.right
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                width: 24; height: 24
                hoverEnabled: true
                focusPolicy: Qt.TabFocus
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()
                FocusRing { radius: 6; inset: -2 }
                onClicked: {
                    list.refreshHadKeys = refresh.activeFocus
                    list.castManager.startScanning()
                }
                ToolTip.visible: hovered
                ToolTip.text: Lang.revision, Lang.localized("cast.refresh_devices_help")
                contentItem: TintedIcon { symbol: "arrow.clockwise"; size: 12; color: Theme.text }
                background: Item {}
            }
        }
        Rectangle { width: parent.width; height: 1; color: Theme.separator }

        // Status line
        Rectangle {
            objectName: "castStatusLine"
            visible: list.castManager && list.castManager.scanStatus.length > 0
            width: parent.width
            height: visible ? statusText.implicitHeight + 12 : 0
            color: Theme.background
            Row {
                anchors.left: parent.left
                anchors.leftMargin: 16
                anchors.right: parent.right
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6
                TintedIcon {
                    objectName: "castStatusIcon"
                    property string shown: list.scanning ? "wifi" : "info.circle"
                    symbol: shown
                    size: 10
                    color: Theme.textSecondary
                    anchors.verticalCenter: parent.verticalCenter
                }
                Text {
                    id: statusText
                    objectName: "castStatusText"
                    width: parent.width - 16
                    text: list.castManager ? list.castManager.scanStatus : ""
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.pixelSize: 11
                    color: Theme.textSecondary
                }
            }
        }

        // AirPlay: no receiver path on this platform, so the entry stays hidden.
        Item {
            objectName: "castAirPlayEntry"
            visible: list.castManager ? list.castManager.airPlayAvailable : false
            width: parent.width
            height: visible ? 60 : 0
            AbstractButton {
                anchors.fill: parent
                anchors.margins: 8
                focusPolicy: Qt.TabFocus
                FocusRing { inset: 0 }
                onClicked: list.castManager.openDisplaySettings()
                background: Rectangle { radius: 8; color: ScreenPalette.alpha(Theme.accent, 0.05) }
                contentItem: Row {
                    spacing: 12
                    leftPadding: 12
                    TintedIcon { symbol: "airplayvideo"; size: 20; color: Theme.accent; anchors.verticalCenter: parent.verticalCenter }
                    Column {
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 2
                        Text { text: qsTr("AirPlay"); textFormat: Text.PlainText; font.pixelSize: 13; font.weight: Font.Medium; color: Theme.text }
                        Text { text: Lang.revision, Lang.localized("cast.airplay_subtitle"); textFormat: Text.PlainText; font.pixelSize: 10; color: Theme.textSecondary }
                    }
                }
            }
        }

        // Devices
        ListView {
            id: devices
            objectName: "castDeviceList"
            visible: list.deviceCount > 0
            width: parent.width
            height: visible ? Math.min(contentHeight + 16, 300) : 0
            topMargin: 8
            bottomMargin: 8
            leftMargin: 8
            rightMargin: 8
            spacing: 2
            clip: true
            model: list.castManager
            // One Tab stop: Up/Down, Home/End move the ringed row, Return or
            // Space casts to it (or stops casting to the device cast to).
            // A click never gives the view the keyboard, so the ring shows
            // whenever it has it.
            activeFocusOnTab: visible
            highlightFollowsCurrentItem: false
            keyNavigationEnabled: false
            onActiveFocusChanged: if (activeFocus && (currentIndex < 0 || currentIndex >= count)) currentIndex = 0
            Keys.onPressed: (event) => {
                let to = devices.currentIndex
                switch (event.key) {
                case Qt.Key_Up: to = Math.max(0, to - 1); break
                case Qt.Key_Down: to = Math.min(devices.count - 1, to + 1); break
                case Qt.Key_Home: case Qt.Key_PageUp: to = 0; break
                case Qt.Key_End: case Qt.Key_PageDown: to = devices.count - 1; break
                case Qt.Key_Return: case Qt.Key_Enter: case Qt.Key_Space:
                    if (devices.currentItem)
                        devices.currentItem.activate()
                    event.accepted = true
                    return
                default:
                    return
                }
                devices.currentIndex = to
                devices.positionViewAtIndex(to, ListView.Contain)
                event.accepted = true
            }
            ScrollBar.vertical: ScrollBar { policy: devices.contentHeight + 16 > 300 ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded }
            delegate: CastDeviceRow {
                required property var model
                required property int index
                width: devices.width - 16
                keyCurrent: devices.activeFocus && devices.currentIndex === index
                castManager: list.castManager
                deviceId: model.deviceId
                deviceName: model.name
                typeLabel: model.typeLabel
                iconName: model.iconName
                isSelected: model.isSelected
            }
        }

        // Empty state
        Item {
            objectName: "castEmptyState"
            visible: list.deviceCount === 0
            width: parent.width
            height: visible ? empty.implicitHeight + 40 : 0
            Column {
                id: empty
                anchors.centerIn: parent
                width: parent.width - 40
                spacing: 12
                BusyIndicator {
                    visible: list.scanning
                    running: visible
                    anchors.horizontalCenter: parent.horizontalCenter
                    scale: 0.8
                    palette.dark: Theme.textSecondary
                }
                TintedIcon {
                    visible: !list.scanning
                    symbol: "tv.slash"
                    size: 32
                    color: Theme.textSecondary
                    anchors.horizontalCenter: parent.horizontalCenter
                }
                Text {
                    objectName: "castEmptyTitle"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: Lang.revision, Lang.localized(list.scanning ? "cast.searching" : "cast.no_devices")
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                    color: Theme.textSecondary
                }
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    text: Lang.revision, Lang.localized(list.scanning ? "cast.searching_detail" : "cast.no_devices_detail")
                    textFormat: Text.PlainText
                    font.pixelSize: 11
                    color: Theme.textSecondary
                }
                Button {
                    id: scanAgain
                    objectName: "castScanAgain"
                    visible: !list.scanning
                    focusPolicy: Qt.TabFocus
                    Keys.onReturnPressed: clicked()
                    Keys.onEnterPressed: clicked()
                    FocusRing {}
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: Lang.revision, Lang.localized("cast.scan_again")
                    palette.button: Theme.surfaceRaised
                    palette.buttonText: Theme.text
                    onClicked: list.castManager.startScanning()
                }
            }
        }

        // Casting bar
        Item {
            objectName: "castCastingBar"
            visible: list.castManager ? (list.castManager.isCasting && list.castManager.hasSelectedDevice) : false
            width: parent.width
            height: visible ? 60 : 0
            Rectangle { width: parent.width; height: 1; color: Theme.separator }
            Rectangle {
                y: 1
                width: parent.width
                height: parent.height - 1
                color: ScreenPalette.alpha(Theme.accent, 0.1)
                TintedIcon {
                    id: castingIcon
                    anchors.left: parent.left
                    anchors.leftMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    symbol: list.castManager ? list.castManager.selectedDeviceIconName : ""
                    size: 20
                    color: Theme.accent
                }
                Column {
                    anchors.left: castingIcon.right
                    anchors.leftMargin: 10
                    anchors.right: stopButton.left
                    anchors.rightMargin: 10
                    anchors.verticalCenter: parent.verticalCenter
                    Text {
                        text: Lang.revision, Lang.localized("cast.now_casting_to")
                        textFormat: Text.PlainText
                        font.pixelSize: 11
                        color: Theme.textSecondary
                    }
                    Text {
                        objectName: "castCastingName"
                        width: parent.width
                        elide: Text.ElideRight
                        text: list.castManager ? list.castManager.selectedDeviceName : ""
                        textFormat: Text.PlainText
                        font.pixelSize: 13
                        font.weight: Font.Medium
                        color: Theme.text
                    }
                }
                Button {
                    id: stopButton
                    objectName: "castStopButton"
                    anchors.right: parent.right
                    anchors.rightMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    text: Lang.revision, Lang.localized("cast.stop")
                    palette.button: ScreenPalette.alpha(Theme.danger, 0.15)
                    palette.buttonText: Theme.danger
                    focusPolicy: Qt.TabFocus
                    Keys.onReturnPressed: clicked()
                    Keys.onEnterPressed: clicked()
                    FocusRing {}
                    onClicked: list.castManager.stopCasting()
                }
            }
        }
    }
}
