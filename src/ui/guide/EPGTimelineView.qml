import QtQuick
import QtQuick.Controls
import Kalvane

// The programme guide screen for one channel group.
Rectangle {
    id: root
    objectName: "epgTimelineView"
    // The group by identity ("All", "favorites" or a category id) and the
    // text that names it.
    property string groupName: "All"
    property string groupTitle: ""
    // Closes the guide; the top bar shows Done only when this is set.
    property var onDone: null
    readonly property alias screen: model
    color: EPGTheme.background

    EPGScreenModel {
        id: model
        groupName: root.groupName
        groupLabel: root.groupTitle
    }
    Component.onCompleted: model.appear()
    Component.onDestruction: model.disappear()

    Column {
        anchors.fill: parent
        spacing: 0

        EPGTopBar {
            id: topBar
            z: 10
            width: parent.width
            screen: model
            showDone: root.onDone !== null && root.onDone !== undefined
            onDoneClicked: if (root.onDone) root.onDone()
        }

        Item {
            id: content
            objectName: "epgContent"
            width: parent.width
            height: parent.height - topBar.height
            clip: true
            readonly property string state: model.contentState

            EPGLoadingOverlay {
                anchors.fill: parent
                visible: content.state === "loading"
                running: visible
            }
            EPGEmptyState {
                anchors.fill: parent
                visible: content.state === "notLoaded"
                onLoad: model.load()
            }
            Column {
                objectName: "epgPreparing"
                anchors.centerIn: parent
                spacing: 12
                visible: content.state === "preparing"
                BusyIndicator {
                    anchors.horizontalCenter: parent.horizontalCenter
                    running: parent.visible
                    palette.dark: EPGTheme.green
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    textFormat: Text.PlainText
                    text: Lang.revision, Lang.localized("epg.preparing_channels")
                    color: EPGTheme.secondaryText
                    font.pixelSize: 13
                }
            }
            Loader {
                id: gridLoader
                anchors.fill: parent
                active: content.state === "grid"
                sourceComponent: VirtualizedEPGGrid {
                    grid: model.grid
                    onProgramTapped: (row, index) => model.openProgram(row, index)
                    onCloseRequested: if (root.onDone) root.onDone()
                }
                onLoaded: if (root.activeFocus) item.forceActiveFocus()
            }
            EPGLoadingBanner {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                visible: model.showBanner
                text: model.bannerText
            }
            Column {
                objectName: "epgLoadFailed"
                anchors.centerIn: parent
                width: Math.min(parent.width - 40, 520)
                spacing: 12
                visible: content.state === "failed"
                TintedIcon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    symbol: "exclamationmark.triangle"
                    size: 48
                    color: EPGTheme.secondaryText
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    textFormat: Text.PlainText
                    text: Lang.revision, Lang.localized("epg.load_failed")
                    color: EPGTheme.primaryText
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                }
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    textFormat: Text.PlainText
                    text: model.failureText
                    color: EPGTheme.secondaryText
                    font.pixelSize: 13
                }
                Button {
                    objectName: "epgRetryButton"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: Lang.revision, Lang.localized("epg.retry")
                    palette.button: EPGTheme.green
                    palette.buttonText: "white"
                    onClicked: model.retry()
                }
            }
            Column {
                objectName: "epgNoData"
                anchors.centerIn: parent
                spacing: 12
                visible: content.state === "noData"
                TintedIcon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    symbol: "calendar.badge.exclamationmark"
                    size: 48
                    color: EPGTheme.secondaryText
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    textFormat: Text.PlainText
                    text: model.noDataText
                    color: EPGTheme.primaryText
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    textFormat: Text.PlainText
                    text: Lang.revision, Lang.localized("epg.try_other")
                    color: EPGTheme.secondaryText
                    font.pixelSize: 13
                }
            }
        }
    }

    // The keyboard goes to the grid once there is one, else stays on the
    // screen so Escape still closes it.
    activeFocusOnTab: false
    Keys.onEscapePressed: if (root.onDone) root.onDone()
    function takeFocus() {
        if (model.detail.isOpen)
            detailPanel.takeFocus()
        else if (gridLoader.item)
            gridLoader.item.forceActiveFocus()
        else
            root.forceActiveFocus()
    }

    // The detail panel over a dimmed backdrop; it has the keyboard while open
    // and gives it back to the grid.
    Item {
        id: detailLayer
        anchors.fill: parent
        visible: model.detail.isOpen
        onVisibleChanged: {
            if (visible)
                detailPanel.takeFocus()
            else if (root.visible)
                root.takeFocus()
        }
        z: 20
        Rectangle {
            anchors.fill: parent
            color: Qt.rgba(0, 0, 0, 0.6)
            MouseArea {
                objectName: "epgDetailBackdrop"
                anchors.fill: parent
                onClicked: model.closeDetail()
            }
        }
        EPGProgramDetailPanel {
            id: detailPanel
            anchors.centerIn: parent
            onCloseRequested: model.closeDetail()
            width: 500
            height: 420
            detail: model.detail
        }
    }

    // The recording sheet, asked for by the panel's record action 0.25 s
    // after the panel closes.
    ServerSheet {
        objectName: "epgScheduleSheet"
        shown: root.screen.showScheduleSheet
        sheetWidth: 350
        sheetHeight: 420
        onDismissed: root.screen.showScheduleSheet = false
        sheet: Component {
            QuickScheduleSheet {
                readonly property var request: root.screen.scheduleRequest
                channelId: request.channelId || ""
                channelName: request.channelName || ""
                channelURL: request.channelURL || ""
                programTitle: request.programTitle || ""
                hasSuggestedStart: request.suggestedStart !== undefined
                suggestedStart: request.suggestedStart !== undefined ? request.suggestedStart : new Date()
                suggestedDuration: request.suggestedDuration !== undefined ? request.suggestedDuration : -1
                onCloseRequested: root.screen.showScheduleSheet = false
            }
        }
    }
}
