import QtQuick
import QtQuick.Controls
import Kalvane

// The card shown for a tapped programme.
Rectangle {
    id: panel
    objectName: "epgDetailPanel"
    property ProgramDetailModel detail
    signal closeRequested()
    // Keys: Tab, Backtab and the arrows go round the action buttons shown
    // and the close button
    // (Tab is taken on the buttons themselves, before the window moves it on),
    // Return or Space presses one, Escape closes the panel.
    activeFocusOnTab: false
    readonly property var actions: [watchLiveButton, watchCatchupButton, recordButton, closeButton].filter(b => b.visible)
    function takeFocus() {
        if (actions.length > 0)
            actions[0].forceActiveFocus()
        else
            panel.forceActiveFocus()
    }
    function stepFocus(steps) {
        const list = actions
        if (list.length === 0)
            return
        const at = list.findIndex(b => b.activeFocus)
        list[((at < 0 ? 0 : at + steps) % list.length + list.length) % list.length].forceActiveFocus()
    }
    Keys.onPressed: event => {
        switch (event.key) {
        case Qt.Key_Escape: panel.closeRequested(); break
        case Qt.Key_Tab: case Qt.Key_Down: case Qt.Key_Right: panel.stepFocus(1); break
        case Qt.Key_Backtab: case Qt.Key_Up: case Qt.Key_Left: panel.stepFocus(-1); break
        default: event.accepted = false; return
        }
        event.accepted = true
    }
    readonly property color statusColor: detail.statusRole === "live" ? EPGTheme.red
        : detail.statusRole === "catchup" ? EPGTheme.orange
        : detail.statusRole === "ended" ? EPGTheme.grey : EPGTheme.blue
    radius: 20
    clip: true
    color: EPGTheme.dark ? Qt.rgba(0.1, 0.1, 0.1, 1) : EPGTheme.windowBackgroundColor
    border.color: EPGTheme.shade(0.1, 0.08)
    border.width: 1

    // Status wash from the top-leading corner.
    Rectangle {
        anchors.fill: parent
        radius: parent.radius
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0.0; color: EPGTheme.alpha(panel.statusColor, EPGTheme.dark ? 0.12 : 0.07) }
            GradientStop { position: 1.0; color: "transparent" }
        }
    }

    Column {
        anchors.fill: parent
        anchors.margins: 1
        spacing: 0

        Rectangle {
            width: parent.width
            height: 100
            color: EPGTheme.shade(0.03, 0.02)
            Row {
                x: 20
                anchors.verticalCenter: parent.verticalCenter
                spacing: 15
                Rectangle {
                    width: 60; height: 60; radius: 12
                    color: Qt.rgba(0, 0, 0, 0.3)
                    clip: true
                    Image {
                        anchors.fill: parent
                        source: panel.detail.logo
                        fillMode: Image.PreserveAspectFit
                        asynchronous: true
                        visible: status === Image.Ready
                    }
                }
                Column {
                    spacing: 6
                    anchors.verticalCenter: parent.verticalCenter
                    Text {
                        objectName: "epgDetailChannel"
                        width: 320
                        elide: Text.ElideRight
                        textFormat: Text.PlainText
                        text: panel.detail.channelName
                        color: EPGTheme.primaryText
                        font.pixelSize: 18
                        font.bold: true
                    }
                    Row {
                        spacing: 8
                        Rectangle {
                            objectName: "epgDetailStatus"
                            width: statusText.implicitWidth + 16
                            height: statusText.implicitHeight + 8
                            radius: 4
                            color: panel.statusColor
                            Text {
                                id: statusText
                                anchors.centerIn: parent
                                textFormat: Text.PlainText
                                text: Lang.revision, Lang.localized(panel.detail.statusKey)
                                color: "white"
                                font.pixelSize: 10
                                font.weight: Font.Black
                            }
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            textFormat: Text.PlainText
                            text: panel.detail.timeRangeText
                            color: EPGTheme.secondaryText
                            font.family: "monospace"
                            font.pixelSize: 13
                        }
                    }
                }
            }
            KeyButton {
                id: closeButton
                objectName: "epgDetailClose"
                Keys.onTabPressed: panel.stepFocus(1)
                Keys.onBacktabPressed: panel.stepFocus(-1)
                anchors.right: parent.right
                anchors.rightMargin: 20
                anchors.verticalCenter: parent.verticalCenter
                width: 32; height: 32; radius: 16
                color: EPGTheme.shade(0.1, 0.08)
                TintedIcon { anchors.centerIn: parent; symbol: "xmark"; size: 12; color: EPGTheme.primaryText }
                TapHandler { onTapped: closeButton.clicked() }
                onClicked: panel.detail.close()
            }
        }
        Rectangle { width: parent.width; height: 1; color: EPGTheme.gridLine }

        Flickable {
            width: parent.width
            height: parent.height - 101
            contentHeight: body.implicitHeight + 40
            clip: true
            Column {
                id: body
                x: 20
                y: 20
                width: parent.width - 40
                spacing: 18
                Column {
                    width: parent.width
                    spacing: 6
                    Text {
                        visible: text.length > 0
                        textFormat: Text.PlainText
                        text: panel.detail.category
                        color: EPGTheme.blue
                        font.pixelSize: 10
                        font.weight: Font.Black
                        font.letterSpacing: 2
                    }
                    Text {
                        objectName: "epgDetailTitle"
                        width: parent.width
                        wrapMode: Text.Wrap
                        textFormat: Text.PlainText
                        text: panel.detail.title
                        color: EPGTheme.primaryText
                        font.pixelSize: 22
                        font.weight: Font.ExtraBold
                    }
                    Row {
                        spacing: 6
                        TintedIcon { symbol: "clock"; size: 12; color: EPGTheme.secondaryText; anchors.verticalCenter: parent.verticalCenter }
                        Text {
                            textFormat: Text.PlainText
                            text: panel.detail.durationText
                            color: EPGTheme.secondaryText
                            font.family: "monospace"
                            font.pixelSize: 12
                        }
                    }
                }
                Rectangle {
                    visible: panel.detail.isLive
                    width: parent.width
                    height: progressColumn.implicitHeight + 28
                    radius: 10
                    color: EPGTheme.shade(0.05, 0.04)
                    Column {
                        id: progressColumn
                        x: 14; y: 14
                        width: parent.width - 28
                        spacing: 8
                        Item {
                            width: parent.width
                            height: inProgress.implicitHeight
                            Text {
                                id: inProgress
                                textFormat: Text.PlainText
                                text: Lang.revision, Lang.localized("epg.in_progress")
                                color: EPGTheme.secondaryText
                                font.pixelSize: 10
                                font.bold: true
                            }
                            Text {
                                objectName: "epgDetailPercent"
                                anchors.right: parent.right
                                textFormat: Text.PlainText
                                text: panel.detail.percent + "%"
                                color: EPGTheme.blue
                                font.family: "monospace"
                                font.pixelSize: 10
                            }
                        }
                        Rectangle {
                            width: parent.width
                            height: 6
                            radius: 3
                            color: EPGTheme.shade(0.1, 0.1)
                            Rectangle {
                                width: parent.width * panel.detail.progress
                                height: parent.height
                                radius: 3
                                gradient: Gradient {
                                    orientation: Gradient.Horizontal
                                    GradientStop { position: 0; color: EPGTheme.blue }
                                    GradientStop { position: 1; color: EPGTheme.cyan }
                                }
                            }
                        }
                    }
                }
                Text {
                    visible: panel.detail.description.length > 0
                    width: parent.width
                    wrapMode: Text.Wrap
                    textFormat: Text.PlainText
                    text: panel.detail.description
                    color: EPGTheme.alpha(EPGTheme.primaryText, 0.75)
                    font.pixelSize: 14
                    lineHeight: 1.25
                }
                Column {
                    width: parent.width
                    spacing: 10
                    EPGDetailButton {
                        id: watchLiveButton
                        Keys.onTabPressed: panel.stepFocus(1)
                        Keys.onBacktabPressed: panel.stepFocus(-1)
                        objectName: "epgWatchLive"
                        visible: panel.detail.isLive
                        width: parent.width
                        title: Lang.revision, Lang.localized("epg.watch_live")
                        icon: "play.fill"
                        tint: EPGTheme.red
                        isLoading: panel.detail.isLoadingPlay
                        onClicked: panel.detail.watchLive()
                    }
                    EPGDetailButton {
                        id: watchCatchupButton
                        Keys.onTabPressed: panel.stepFocus(1)
                        Keys.onBacktabPressed: panel.stepFocus(-1)
                        objectName: "epgWatchCatchup"
                        visible: panel.detail.canWatchCatchup
                        width: parent.width
                        title: Lang.revision, Lang.localized("epg.catchup_button")
                        icon: "arrow.uturn.left"
                        tint: EPGTheme.orange
                        isLoading: panel.detail.isLoadingPlay
                        onClicked: panel.detail.watchCatchup()
                    }
                    EPGDetailButton {
                        id: recordButton
                        Keys.onTabPressed: panel.stepFocus(1)
                        Keys.onBacktabPressed: panel.stepFocus(-1)
                        objectName: "epgRecord"
                        visible: panel.detail.canRecord
                        width: parent.width
                        title: Lang.revision, Lang.localized("epg.record")
                        icon: "record.circle"
                        tint: EPGTheme.purple
                        onClicked: panel.detail.record()
                    }
                }
            }
        }
    }
}
