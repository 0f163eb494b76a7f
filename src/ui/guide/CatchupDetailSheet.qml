import QtQuick
import QtQuick.Controls
import Kalvane

// A channel's archive: its days and each day's programmes.
Rectangle {
    id: sheet
    objectName: "catchupDetailSheet"
    property string channelId
    readonly property alias model: sheetModel
    signal dismissed()
    implicitWidth: 700
    implicitHeight: 600
    radius: 16
    readonly property real sheetRadius: radius
    color: EPGTheme.dark ? Qt.rgba(0.06, 0.06, 0.10, 1) : EPGTheme.windowBackgroundColor
    readonly property color accent: EPGTheme.catchupAccent
    readonly property color separator: EPGTheme.dark ? Qt.rgba(1, 1, 1, 0.1) : EPGTheme.separatorColor
    readonly property color secondary: EPGTheme.dark ? EPGTheme.grey : EPGTheme.secondaryLabelColor

    CatchupSheetModel {
        id: sheetModel
        channelId: sheet.channelId
        onDismissed: sheet.dismissed()
    }

    Column {
        anchors.fill: parent
        spacing: 0

        Item {
            width: parent.width
            height: 80
            Row {
                x: 16
                anchors.verticalCenter: parent.verticalCenter
                spacing: 14
                Rectangle {
                    width: 48; height: 48; radius: 10
                    clip: true
                    color: EPGTheme.alpha(sheet.accent, 0.3)
                    Text {
                        anchors.centerIn: parent
                        visible: logo.status !== Image.Ready
                        textFormat: Text.PlainText
                        text: sheetModel.initials
                        color: "white"
                        font.pixelSize: 16
                        font.bold: true
                    }
                    Image {
                        id: logo
                        anchors.fill: parent
                        source: sheetModel.logo
                        asynchronous: true
                        fillMode: Image.PreserveAspectFit
                        visible: status === Image.Ready
                    }
                }
                Column {
                    spacing: 4
                    anchors.verticalCenter: parent.verticalCenter
                    Text {
                        objectName: "catchupChannelName"
                        width: 420
                        elide: Text.ElideRight
                        textFormat: Text.PlainText
                        text: sheetModel.channelName
                        color: EPGTheme.dark ? "white" : EPGTheme.labelColor
                        font.pixelSize: 22
                        font.bold: true
                    }
                    Row {
                        spacing: 8
                        TintedIcon { symbol: "clock.arrow.2.circlepath"; size: 12; color: sheet.accent; anchors.verticalCenter: parent.verticalCenter }
                        Text {
                            objectName: "catchupDays"
                            textFormat: Text.PlainText
                            text: sheetModel.daysText
                            color: sheet.secondary
                            font.pixelSize: 12
                        }
                    }
                }
            }
            Row {
                anchors.right: parent.right
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                spacing: 14
                KeyButton {
                    objectName: "catchupLiveButton"
                    anchors.verticalCenter: parent.verticalCenter
                    width: liveRow.implicitWidth + 28
                    height: liveRow.implicitHeight + 12
                    radius: height / 2
                    color: EPGTheme.alpha(EPGTheme.red, 0.3)
                    Row {
                        id: liveRow
                        anchors.centerIn: parent
                        spacing: 6
                        Rectangle { width: 6; height: 6; radius: 3; color: EPGTheme.red; anchors.verticalCenter: parent.verticalCenter }
                        Text {
                            textFormat: Text.PlainText
                            text: Lang.revision, Lang.localized("catchup.live_button")
                            color: "white"
                            font.pixelSize: 11
                            font.bold: true
                        }
                    }
                    onClicked: sheetModel.playLive()
                    TapHandler { onTapped: parent.clicked() }
                }
                KeyButton {
                    objectName: "catchupClose"
                    width: 24; height: 24
                    radius: 12
                    color: "transparent"
                    anchors.verticalCenter: parent.verticalCenter
                    TintedIcon { anchors.fill: parent; symbol: "xmark.circle.fill"; size: 24; color: sheet.secondary }
                    onClicked: sheetModel.close()
                    TapHandler { onTapped: parent.clicked() }
                }
            }
        }
        Rectangle { width: parent.width; height: 1; color: sheet.separator }

        ListView {
            id: strip
            objectName: "catchupDayStrip"
            width: parent.width
            // The tiles' height with 10 above and below.
            height: (currentItem ? currentItem.height : 58) + 20
            leftMargin: 16
            rightMargin: 16
            orientation: ListView.Horizontal
            spacing: 8
            clip: true
            model: sheetModel.days
            // A Tab stop: Left, Right, Home and End choose the day.
            activeFocusOnTab: true
            keyNavigationEnabled: false
            function selectedTile() {
                for (let i = 0; i < strip.count; ++i) {
                    const tile = strip.itemAtIndex(i)
                    if (tile && tile.isSelected)
                        return i
                }
                return -1
            }
            Keys.onPressed: event => {
                const current = strip.selectedTile()
                let next = -1
                switch (event.key) {
                case Qt.Key_Left: next = Math.max(0, current - 1); break
                case Qt.Key_Right: next = Math.min(strip.count - 1, current + 1); break
                case Qt.Key_Home: next = 0; break
                case Qt.Key_End: next = strip.count - 1; break
                default: return
                }
                event.accepted = true
                if (next >= 0 && next !== current) {
                    sheetModel.selectDay(next)
                    strip.positionViewAtIndex(next, ListView.Contain)
                }
            }
            delegate: CatchupDateButton {
                // A horizontal list puts its cells at its top edge whatever
                // its top margin: shifted down, the selected tile's ring is
                // not clipped and the tiles sit in the middle of the strip.
                transform: Translate { y: 10 }
                accent: sheet.accent
                keyboardFocus: strip.activeFocus
                onClicked: sheetModel.selectDay(index)
            }
        }
        Rectangle { width: parent.width; height: 1; color: sheet.separator }

        Item {
            width: parent.width
            height: sheet.height - 80 - 1 - strip.height - 1

            Column {
                anchors.centerIn: parent
                spacing: 12
                visible: sheetModel.isLoadingDate
                BusyIndicator { anchors.horizontalCenter: parent.horizontalCenter; running: parent.visible; scale: 1.2 }
                Text {
                    textFormat: Text.PlainText
                    text: Lang.revision, Lang.localized("catchup.loading_date")
                    color: sheet.secondary
                    font.pixelSize: 13
                }
            }
            Column {
                objectName: "catchupEmpty"
                anchors.centerIn: parent
                spacing: 12
                visible: !sheetModel.isLoadingDate && !sheetModel.hasPrograms
                TintedIcon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    symbol: "calendar.badge.exclamationmark"; size: 40
                    color: EPGTheme.alpha(sheet.secondary, 0.5)
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    textFormat: Text.PlainText
                    text: Lang.revision, Lang.localized("catchup.no_epg")
                    color: sheet.secondary
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    textFormat: Text.PlainText
                    text: Lang.revision, Lang.localized("catchup.try_other_date")
                    color: EPGTheme.alpha(sheet.secondary, 0.6)
                    font.pixelSize: 12
                }
            }
            Column {
                anchors.fill: parent
                visible: !sheetModel.isLoadingDate && sheetModel.hasPrograms
                Item {
                    width: parent.width
                    height: 36
                    Text {
                        objectName: "catchupDayTitle"
                        x: 16
                        y: 8
                        textFormat: Text.PlainText
                        text: sheetModel.selectedDayTitle
                        color: EPGTheme.dark ? "white" : EPGTheme.labelColor
                        font.pixelSize: 15
                        font.weight: Font.DemiBold
                    }
                    Text {
                        anchors.right: parent.right
                        anchors.rightMargin: 16
                        y: 10
                        textFormat: Text.PlainText
                        text: sheetModel.programCountText
                        color: sheet.secondary
                        font.pixelSize: 12
                    }
                }
                ListView {
                    id: list
                    objectName: "catchupProgramList"
                    width: parent.width
                    height: parent.height - 36
                    clip: true
                    model: sheetModel.programs
                    ScrollBar.vertical: ScrollBar { }
                    // The sheet opens with the keyboard here: Up and Down move a
                    // ring over the programmes, the page keys, Home and End jump,
                    // Return or Space plays the ringed one from the archive.
                    focus: true
                    activeFocusOnTab: true
                    highlightFollowsCurrentItem: false
                    Keys.onPressed: event => {
                        const page = Math.max(1, Math.floor(list.height / 60) - 1)
                        let next = -1
                        switch (event.key) {
                        case Qt.Key_Return:
                        case Qt.Key_Enter:
                        case Qt.Key_Space:
                            event.accepted = list.currentIndex >= 0 && sheetModel.playRow(list.currentIndex)
                            return
                        case Qt.Key_PageUp: next = Math.max(0, list.currentIndex - page); break
                        case Qt.Key_PageDown: next = Math.min(list.count - 1, list.currentIndex + page); break
                        case Qt.Key_Home: next = 0; break
                        case Qt.Key_End: next = list.count - 1; break
                        default: return
                        }
                        event.accepted = true
                        if (next >= 0) {
                            list.currentIndex = next
                            list.positionViewAtIndex(next, ListView.Contain)
                        }
                    }
                    delegate: CatchupProgramRow {
                        id: programRow
                        width: list.width - 32
                        x: 16
                        accent: sheet.accent
                        separator: sheet.separator
                        secondary: sheet.secondary
                        onActivated: sheetModel.playRow(index)
                        FocusRing { shown: list.activeFocus && programRow.ListView.isCurrentItem; inset: 0; radius: 8 }
                    }
                }
            }
        }
    }
}
