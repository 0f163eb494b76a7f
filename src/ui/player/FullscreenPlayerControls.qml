import QtQuick
import QtQuick.Controls
import Kalvane

// The transport bar over the video, in a window and in full screen: what
// plays and its badges on top, previous / play-pause / next in the middle,
// the scrub bar, times and the row of buttons at the bottom. An item
// behind it takes the keyboard whenever the bar shows.
Item {
    id: root
    objectName: "FullscreenPlayerControls"

    property PlayerControlsModel controls
    property SubtitleMenuModel subtitleMenu
    // A function: the close button shows only when there is one.
    property var closeAction: null
    property bool showScheduleSheet: false
    // A menu or sheet of the bar is up: the overlay keeps the bar (hiding it
    // would destroy them under the user).
    readonly property bool holdsBar: showScheduleSheet || recordingMenu.holdsBar || speedButton.menuOpen
                                     || audioButton.menuOpen || subtitleButton.menuOpen
                                     || castButton.popoverShown
    // How far up from the bottom the scrub bar, times and buttons reach.
    readonly property real bottomBandHeight: bottomSection.height
    property real scrubPosition: 0
    property bool isScrubbing: false

    readonly property var viewModel: controls ? controls.viewModel : null
    readonly property bool hasChannel: viewModel ? viewModel.hasChannel : false
    readonly property bool isCatchup: viewModel ? viewModel.isPlayingCatchup : false
    // The timeline: a catch-up programme's own length, else the media's.
    readonly property real timelineLength: isCatchup && viewModel.catchupLength > 0 ? viewModel.catchupLength * 1000
                                                                                     : VLCPlayer.duration
    // A catch-up whose stream the provider sends unseekable: said, not pretended.
    readonly property bool catchupCannotSeek: isCatchup && timelineLength >= 1 && VLCPlayer.currentTime > 0
                                              && !VLCPlayer.isSeekable
    readonly property bool isLive: VLCPlayer.isPlaying && VLCPlayer.duration === 0 && !isCatchup
    // The row's gaps shrink on narrow videos (the buttons themselves take ~560 px).
    readonly property real rowSpacing: Math.max(4, Math.min(16, (width - 40 - 564 - 24) / 12))

    // Darkens the top and bottom of the video behind the bands.
    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0.0; color: Qt.rgba(0, 0, 0, 0.7) }
            GradientStop { position: 0.33; color: "transparent" }
            GradientStop { position: 0.67; color: "transparent" }
            GradientStop { position: 1.0; color: Qt.rgba(0, 0, 0, 0.8) }
        }
    }

    // Keys go up to the overlay, which handles them all. Tab walks the
    // buttons, but moves the focus before any handler sees it, so a focus
    // moving within the window counts as a key too.
    readonly property Item keyItem: Window.activeFocusItem
    onKeyItemChanged: if (root.controls) root.controls.handleKey(Qt.Key_unknown, Qt.NoModifier)
    // Holds the keyboard whenever the bar shows.
    Item {
        id: keys
        objectName: "barKeys"
        anchors.fill: parent
        focus: true
        Component.onCompleted: forceActiveFocus()
    }

    // --- top bar -----------------------------------------------------------
    Item {
        id: topBar
        objectName: "topBar"
        anchors { left: parent.left; right: parent.right; top: parent.top; leftMargin: 20; rightMargin: 20; topMargin: 16 }
        height: Math.max(channelInfo.implicitHeight, 32)

        Column {
            id: channelInfo
            objectName: "channelInfo"
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(0, badges.x - 12)
            spacing: 4
            Text {
                objectName: "channelName"
                visible: root.hasChannel || root.isCatchup
                width: parent.width
                text: !root.viewModel ? ""
                      : (root.isCatchup && root.viewModel.catchupTitle.length > 0 ? root.viewModel.catchupTitle
                                                                                  : root.viewModel.currentChannelName)
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: "white"
                font.pixelSize: 18
                font.weight: Font.DemiBold
            }
            Text {
                objectName: "channelCategory"
                visible: (root.hasChannel || root.isCatchup) && text.length > 0
                width: parent.width
                // For catch-up: the channel it was recorded from.
                text: !root.viewModel ? "" : (root.isCatchup ? root.viewModel.currentChannelName
                                                             : root.viewModel.currentChannelGroup)
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: Qt.rgba(1, 1, 1, 0.7)
                font.pixelSize: 13
            }
        }

        Row {
            id: badges
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8

            Rectangle {
                objectName: "liveBadge"
                visible: root.isLive
                anchors.verticalCenter: parent.verticalCenter
                width: liveRow.implicitWidth + 20
                height: liveRow.implicitHeight + 10
                radius: 4
                color: Qt.rgba(1, 0.27, 0.23, 0.3)
                Row {
                    id: liveRow
                    anchors.centerIn: parent
                    spacing: 6
                    Rectangle { width: 8; height: 8; radius: 4; color: "#FF453A"; anchors.verticalCenter: parent.verticalCenter }
                    Text { text: (Lang.revision, Lang.localized("live.badge")); color: "white"; font.pixelSize: 11; font.bold: true }
                }
            }

            Rectangle {
                objectName: "subtitleStatusBadge"
                readonly property bool hasContent: Subtitles.isEnabled
                                                   && (Subtitles.isLoaded || VLCPlayer.currentSubtitleTrackIndex !== -1)
                anchors.verticalCenter: parent.verticalCenter
                width: (hasContent ? statusRow.implicitWidth : 0) + 16
                height: Math.max(statusRow.implicitHeight, 12) + 8
                radius: 4
                color: Qt.rgba(0, 0, 0, 0.7)
                Row {
                    id: statusRow
                    visible: parent.hasContent
                    anchors.centerIn: parent
                    spacing: 4
                    TintedIcon { symbol: "captions.bubble.fill"; size: 12; color: "#0A84FF"; anchors.verticalCenter: parent.verticalCenter }
                    Text {
                        objectName: "subtitleStatusText"
                        anchors.verticalCenter: parent.verticalCenter
                        readonly property bool hasFile: Subtitles.currentFileName.length > 0
                        text: hasFile ? Subtitles.currentLanguageCode.toUpperCase()
                                      : (VLCPlayer.currentSubtitleTrackIndex !== -1 ? "EMB" : "")
                        textFormat: Text.PlainText
                        color: hasFile ? "white" : "#30D158"
                        font.pixelSize: 10
                    }
                }
            }

            RecordingBadge {
                id: recBadge
                anchors.verticalCenter: parent.verticalCenter
            }

            AbstractButton {
                objectName: "closeButton"
                visible: typeof root.closeAction === "function"
                width: 32
                height: 32
                anchors.verticalCenter: parent.verticalCenter
                focusPolicy: Qt.TabFocus
                FocusRing { radius: 19 }
                Accessible.name: Lang.revision, Lang.localized("player.close")
                background: Rectangle { radius: 16; color: Qt.rgba(1, 1, 1, 0.2) }
                contentItem: Item { TintedIcon { anchors.centerIn: parent; symbol: "xmark"; size: 14; color: "white" } }
                onClicked: {
                    root.closeAction()
                    if (root.controls)
                        root.controls.closed()
                }
            }
        }
    }

    // --- centre ------------------------------------------------------------
    Row {
        id: centerControls
        objectName: "centerControls"
        anchors.centerIn: parent
        spacing: 50

        AbstractButton {
            objectName: "previousChannel"
            width: 44
            height: 80
            focusPolicy: Qt.TabFocus
            FocusRing {}
            Accessible.name: Lang.revision, Lang.localized("player.previous_channel")
            contentItem: Item { TintedIcon { anchors.centerIn: parent; symbol: "backward.end.fill"; size: 28; color: Qt.rgba(1, 1, 1, 0.8) } }
            onClicked: if (root.controls) root.controls.previousChannel()
        }
        AbstractButton {
            objectName: "playPause"
            width: 80
            height: 80
            focusPolicy: Qt.TabFocus
            FocusRing { radius: 43 }
            Accessible.name: Lang.revision, Lang.localized(VLCPlayer.isPlaying ? "player.pause" : "player.play")
            background: Rectangle { radius: 40; color: Qt.rgba(1, 1, 1, 0.15) }
            contentItem: Item {
                TintedIcon {
                    objectName: "playPauseSymbol"
                    anchors.centerIn: parent
                    property string symbolName: VLCPlayer.isPlaying ? "pause.fill" : "play.fill"
                    symbol: symbolName
                    size: 40
                    color: "white"
                }
            }
            onClicked: if (root.controls) root.controls.playPause()
        }
        AbstractButton {
            objectName: "nextChannel"
            width: 44
            height: 80
            focusPolicy: Qt.TabFocus
            FocusRing {}
            Accessible.name: Lang.revision, Lang.localized("player.next_channel")
            contentItem: Item { TintedIcon { anchors.centerIn: parent; symbol: "forward.end.fill"; size: 28; color: Qt.rgba(1, 1, 1, 0.8) } }
            onClicked: if (root.controls) root.controls.nextChannel()
        }
    }

    // --- bottom ------------------------------------------------------------
    Column {
        id: bottomSection
        objectName: "bottomSection"
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        spacing: 12

        Column {
            width: parent.width
            spacing: 4
            visible: root.timelineLength >= 1
            SeekControlsOverlay {
                id: seek
                x: 20
                width: parent.width - 40
                controls: root.controls
                lengthMs: root.timelineLength
                progress: root.isCatchup ? Math.min(1, VLCPlayer.currentTime / Math.max(1, root.timelineLength))
                                         : VLCPlayer.position
                enabled: !root.catchupCannotSeek
                onIsScrubbingChanged: root.isScrubbing = isScrubbing
                onScrubPositionChanged: root.scrubPosition = scrubPosition
            }
            Item {
                objectName: "timeLabels"
                x: 24
                width: parent.width - 48
                height: currentLabel.implicitHeight
                Text {
                    id: currentLabel
                    objectName: "currentTimeLabel"
                    text: ControlsLogic.formatPlaybackTime(VLCPlayer.currentTime)
                    color: Qt.rgba(1, 1, 1, 0.7)
                    font.pixelSize: 11
                    font.family: "monospace"
                }
                Text {
                    objectName: "noSeekNote"
                    visible: root.catchupCannotSeek
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: Math.max(0, parent.width - 2 * currentLabel.implicitWidth - 40)
                    horizontalAlignment: Text.AlignHCenter
                    elide: Text.ElideRight
                    text: Lang.revision, Lang.localized("player.catchup_no_seek")
                    color: Qt.rgba(1, 1, 1, 0.7)
                    font.pixelSize: 11
                }
                Text {
                    objectName: "durationLabel"
                    anchors.right: parent.right
                    text: ControlsLogic.formatPlaybackTime(root.timelineLength)
                    color: Qt.rgba(1, 1, 1, 0.7)
                    font.pixelSize: 11
                    font.family: "monospace"
                }
            }
        }

        Item {
            id: controlsRow
            objectName: "controlsRow"
            width: parent.width
            height: 44 + 16

            component PlainIconButton: AbstractButton {
                id: plain
                property string symbol
                property real iconSize: 15
                width: 36
                height: 36
                focusPolicy: Qt.TabFocus
                FocusRing {}
                contentItem: Item { TintedIcon { anchors.centerIn: parent; symbol: plain.symbol; size: plain.iconSize; color: "white" } }
            }

            Row {
                id: leftGroup
                anchors { left: parent.left; leftMargin: 20; top: parent.top }
                height: 44
                spacing: root.rowSpacing
                PlainIconButton {
                    objectName: "jumpStart"
                    anchors.verticalCenter: parent.verticalCenter
                    symbol: "backward.end.fill"
                    Accessible.name: Lang.revision, Lang.localized("player.jump_start")
                    onClicked: if (root.controls) root.controls.seekTo(0)
                }
                SkipButton { seconds: -30; controls: root.controls; enabled: !root.catchupCannotSeek; anchors.verticalCenter: parent.verticalCenter }
                SkipButton { seconds: -10; controls: root.controls; enabled: !root.catchupCannotSeek; anchors.verticalCenter: parent.verticalCenter }
            }

            Row {
                id: rightGroup
                anchors { right: parent.right; rightMargin: 20; top: parent.top }
                height: 44
                spacing: root.rowSpacing
                SpeedButton { id: speedButton; controls: root.controls; anchors.verticalCenter: parent.verticalCenter }
                AudioMenuButton {
                    id: audioButton
                    visible: root.viewModel ? root.viewModel.audioTracks.length > 0 : false
                    controls: root.controls
                    anchors.verticalCenter: parent.verticalCenter
                }
                SubtitleMenuButton {
                    id: subtitleButton
                    model: root.subtitleMenu
                    controls: root.controls
                    anchors.verticalCenter: parent.verticalCenter
                }
                Item {
                    objectName: "castSlot"
                    width: 32
                    height: 32
                    anchors.verticalCenter: parent.verticalCenter
                    CastButtonView { id: castButton; objectName: "controlsCastButton" }
                }
                RecordingMenuButton {
                    id: recordingMenu
                    anchors.verticalCenter: parent.verticalCenter
                    onShowScheduleSheetChanged: if (showScheduleSheet) root.showScheduleSheet = true
                }
                VolumeControl { controls: root.controls; anchors.verticalCenter: parent.verticalCenter }
                PlainIconButton {
                    objectName: "fullscreenButton"
                    anchors.verticalCenter: parent.verticalCenter
                    symbol: FullscreenManager.isFullscreen ? "arrow.down.right.and.arrow.up.left"
                                                           : "arrow.up.left.and.arrow.down.right"
                    iconSize: 16
                    Accessible.name: Lang.revision, Lang.localized(FullscreenManager.isFullscreen ? "player.exit_fullscreen"
                                                                                                  : "player.fullscreen")
                    onClicked: if (root.controls) root.controls.toggleFullscreen()
                }
                SkipButton { seconds: 10; controls: root.controls; enabled: !root.catchupCannotSeek; anchors.verticalCenter: parent.verticalCenter }
                SkipButton { seconds: 30; controls: root.controls; enabled: !root.catchupCannotSeek; anchors.verticalCenter: parent.verticalCenter }
                PlainIconButton {
                    objectName: "jumpEnd"
                    anchors.verticalCenter: parent.verticalCenter
                    symbol: "forward.end.fill"
                    Accessible.name: Lang.revision, Lang.localized("player.jump_end")
                    onClicked: if (root.controls) root.controls.seekTo(0.999)
                }
            }
        }
    }

    // The quick-schedule sheet for the channel that plays.
    ServerSheet {
        objectName: "quickScheduleSheet"
        shown: root.showScheduleSheet
        sheetWidth: 350
        sheetHeight: 420
        onDismissed: {
            root.showScheduleSheet = false
            recordingMenu.showScheduleSheet = false
        }
        sheet: Component {
            QuickScheduleSheet {
                channelId: recordingMenu.model.channelId
                channelName: recordingMenu.model.channelName
                channelURL: recordingMenu.model.channelURL
                onCloseRequested: {
                    root.showScheduleSheet = false
                    recordingMenu.showScheduleSheet = false
                }
            }
        }
    }

    // Whenever the bar shows, it takes the keyboard.
    onVisibleChanged: if (visible) keys.forceActiveFocus()
}
