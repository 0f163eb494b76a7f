import QtQuick
import QtQuick.Controls
import Kalvane

// The layer the large playback surfaces lay over the video. It shows the
// transport bar and fades it out a while after the last interaction (only
// while the stream plays), hides the pointer with it in full screen, takes
// subtitle files dropped on the video, and presents the two subtitle sheets.
// Cues are drawn by the host's SubtitleView under this layer, not here.
// `closeAction`, when set, is a function the bar's close button calls (the
// expanded player passes its collapse; the detached window passes none).
Item {
    id: root
    objectName: "PlayerControlsOverlay"

    property real hideDelay: 3.0
    property real mouseMoveThreshold: 5
    property var subtitleFileTypes: ["srt", "vtt", "ass", "ssa", "sub"]
    property bool alwaysShowControls: false
    property var closeAction: null

    property bool showOnlineSearch: false
    property bool showSubtitleSettings: false
    readonly property bool showControls: visibilityState.showControls
    readonly property bool isDropTargeted: dropArea.containsDrag
    readonly property alias visibility: visibilityState
    readonly property alias controls: controlsModel
    readonly property alias subtitleMenu: subtitleMenuModel
    readonly property bool barHeld: barLoader.item ? barLoader.item.holdsBar : false
    // The height at the bottom the bar covers while it shows, for the cues.
    readonly property real occupiedBottom: visibilityState.showControls && barLoader.item
                                           ? barLoader.item.bottomBandHeight : 0

    ControlsVisibility {
        id: visibilityState
        hideDelayMs: Math.round(root.hideDelay * 1000)
        mouseMoveThreshold: root.mouseMoveThreshold
        alwaysShow: root.alwaysShowControls || root.barHeld
        playing: VLCPlayer.isPlaying
        fullscreen: FullscreenManager.isFullscreen
    }
    // Once the bar's menu or sheet is gone, it hides after the usual delay.
    onBarHeldChanged: if (!barHeld) visibilityState.reveal()
    PlayerControlsModel { id: controlsModel }

    // The bar carries the REC badge; while it is hidden this one stays.
    RecordingBadge {
        objectName: "overlayRecordingBadge"
        anchors { top: parent.top; right: parent.right; margins: 16 }
        z: 1
        opacity: root.showControls ? 0 : 1
    }
    SubtitleMenuModel {
        id: subtitleMenuModel
        currentURL: controlsModel.viewModel ? controlsModel.viewModel.currentURL : ""
        onOnlineSearchRequested: root.showOnlineSearch = true
        onSettingsRequested: root.showSubtitleSettings = true
    }

    // Movement anywhere over the video, the bar included, counts.
    HoverHandler {
        id: hover
        onPointChanged: visibilityState.pointerMoved(point.position)
        cursorShape: visibilityState.cursorHidden ? Qt.BlankCursor : Qt.ArrowCursor
    }

    // The interaction layer: a click toggles the controls, a drag reveals them.
    MouseArea {
        id: interaction
        objectName: "interactionLayer"
        anchors.fill: parent
        cursorShape: visibilityState.cursorHidden ? Qt.BlankCursor : Qt.ArrowCursor
        onPositionChanged: if (pressed) visibilityState.dragged()
        onClicked: visibilityState.clicked()
    }

    DropArea {
        id: dropArea
        objectName: "subtitleDrop"
        anchors.fill: parent
        onDropped: (drop) => {
            if (subtitleMenuModel.dropUrls(drop.urls, root.subtitleFileTypes))
                drop.accept(Qt.CopyAction)
        }
    }

    Rectangle {
        objectName: "dropIndicator"
        anchors.fill: parent
        anchors.margins: 4
        radius: 12
        color: Qt.rgba(0.04, 0.52, 1, 0.2)
        border.color: "#0A84FF"
        border.width: 2
        opacity: root.isDropTargeted ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 150 } }
        Column {
            anchors.centerIn: parent
            spacing: 12
            TintedIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                symbol: "arrow.down.to.line.circle.fill"
                size: 48
                color: "#0A84FF"
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: Lang.revision, Lang.localized("player.drop_subtitle")
                color: "white"
                font.pixelSize: 15
                font.weight: Font.DemiBold
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: Lang.revision, Lang.localized("player.drop_subtitle_formats")
                color: Qt.rgba(1, 1, 1, 0.7)
                font.pixelSize: 11
            }
        }
    }

    // Why nothing plays; under the bar, shown whether the bar is up or not.
    PlaybackErrorView {
        objectName: "overlayError"
        anchors.horizontalCenter: parent.horizontalCenter
        // Above the bar's centre buttons.
        anchors.verticalCenter: parent.verticalCenter
        anchors.verticalCenterOffset: -Math.min(130, parent.height / 4)
        width: Math.min(parent.width - 80, 520)
        viewModel: controlsModel.viewModel
        textSize: 15
        iconSize: 32
    }

    // Every key of the player ends here, from the bar, its buttons or this
    // layer (which keeps the keyboard while the bar is hidden): any key
    // keeps the bar up or brings it back, and the seek keys seek. The
    // sheets are popups of the window, so their keys never come this way.
    Keys.onPressed: event => {
        event.accepted = controlsModel.handleKey(event.key, event.modifiers)
    }
    function keepKeys() {
        const item = root.Window.activeFocusItem
        let holder = root.parent
        while (item && holder && holder !== item)
            holder = holder.parent
        if (root.visible && (!item || holder))
            root.forceActiveFocus()
    }

    // The bar, made afresh each time it shows.
    Item {
        id: barLayer
        anchors.fill: parent
        opacity: visibilityState.showControls ? 1 : 0
        visible: opacity > 0
        // The focus leaves with the bar's buttons; it goes to the layer, not
        // to nothing.
        onVisibleChanged: if (!visible) Qt.callLater(root.keepKeys)
        Behavior on opacity {
            NumberAnimation { duration: visibilityState.showControls ? 250 : 300; easing.type: Easing.InOutQuad }
        }
        Loader {
            id: barLoader
            anchors.fill: parent
            active: barLayer.visible
            sourceComponent: FullscreenPlayerControls {
                controls: controlsModel
                subtitleMenu: subtitleMenuModel
                closeAction: root.closeAction
            }
        }
    }

    ServerSheet {
        objectName: "onlineSubtitleSheet"
        shown: root.showOnlineSearch
        sheetWidth: 560
        sheetHeight: 560
        onDismissed: root.showOnlineSearch = false
        sheet: Component {
            OnlineSubtitleSearchView {
                movieTitle: controlsModel.viewModel ? controlsModel.viewModel.currentMovieTitle : ""
                onDismissed: root.showOnlineSearch = false
            }
        }
    }
    ServerSheet {
        objectName: "subtitleSettingsSheet"
        shown: root.showSubtitleSettings
        sheetWidth: 460
        sheetHeight: 560
        onDismissed: root.showSubtitleSettings = false
        sheet: Component {
            PlayerSubtitleSettingsSheet { onCloseRequested: root.showSubtitleSettings = false }
        }
    }

    Component.onCompleted: visibilityState.appeared()
    Component.onDestruction: visibilityState.disappeared()
    onVisibleChanged: visible ? visibilityState.appeared() : visibilityState.disappeared()
}
