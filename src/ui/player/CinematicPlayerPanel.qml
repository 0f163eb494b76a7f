import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Qt5Compat.GraphicalEffects
import Kalvane

// The column right of the content: the video (or its backdrop while the video
// is in the detached window or picture-in-picture) with its badge, resume
// prompt and up-next banner, the controls card, then the context panel and
// the continue-watching row. Built afresh each time the regular layout is.
Item {
    id: panel
    objectName: "CinematicPlayerPanel"
    required property MainWindowModel mainModel
    readonly property alias panelModel: model

    PlayerPanelModel { id: model }

    function expand() { panel.mainModel.expandPlayer() }

    // Hovering anywhere in the column counts.
    HoverHandler {
        id: hover
        onHoveredChanged: hovered ? model.pointerEntered() : model.pointerExited()
    }
    Component.onCompleted: model.appeared()
    // Back from the expanded player (kept hidden meanwhile): its controls
    // show as on a first appearance, then hide again.
    onVisibleChanged: if (visible) { model.pointerEntered(); model.appeared() }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // The padded video area: 12 left, right and top; 16:9 inside.
        Item {
            id: videoArea
            objectName: "panelVideoArea"
            Layout.fillWidth: true
            Layout.preferredHeight: Math.round((width - 24) * 9 / 16) + 12

            // A double click anywhere in the padded area expands.
            MouseArea {
                objectName: "panelExpandArea"
                anchors.fill: parent
                acceptedButtons: Qt.LeftButton
                onDoubleClicked: panel.expand()
            }

            Item {
                id: videoBox
                objectName: "panelVideoBox"
                x: 12
                y: 12
                width: videoArea.width - 24
                height: videoArea.height - 12

                RectangularGlow {
                    anchors.fill: parent
                    glowRadius: 10
                    spread: 0
                    cornerRadius: 12 + glowRadius
                    color: Qt.rgba(0, 0, 0, 0.5)
                }
                PanelVideoBackdrop {
                    objectName: "panelBackdrop"
                    anchors.fill: parent
                    radius: 12
                }
                VideoHost {
                    id: host
                    objectName: "panelVideoHost"
                    anchors.fill: parent
                    place: "panel"
                    active: model.videoIsHere
                    opacity: model.videoIsHere ? 1 : 0
                    enabled: model.videoIsHere
                    // Kept while the video is elsewhere: making the mask
                    // again on every return stalls the window.
                    layer.enabled: true
                    layer.effect: OpacityMask {
                        maskSource: Rectangle { width: host.width; height: host.height; radius: 12 }
                    }
                }
                BusyIndicator {
                    objectName: "panelLoading"
                    anchors.centerIn: parent
                    running: VLCPlayer.isLoading
                    visible: running
                    scale: 1.2
                    palette.dark: "white"
                }
                PlaybackErrorView {
                    objectName: "panelError"
                    anchors.centerIn: parent
                    width: parent.width - 24
                    viewModel: model.viewModel
                    textColor: Theme.textSecondary
                }

                NowPlayingBadge {
                    x: 10
                    y: 10
                    visible: model.showBadge
                    title: model.nowPlayingTitle
                }

                // The main window's sign that something records.
                RecordingBadge {
                    objectName: "panelRecordingBadge"
                    anchors { top: parent.top; right: parent.right; margins: 10 }
                }

                ResumePrompt {
                    anchors.horizontalCenter: parent.horizontalCenter
                    anchors.bottom: parent.bottom
                    anchors.bottomMargin: 12
                    visible: model.showResumePrompt
                    panelModel: model
                }
            }

            // Over the padded area, inset 12 by itself: lines up with the video.
            UpNextBanner {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                here: model.videoIsHere
            }
        }

        PanelControlsCard {
            Layout.fillWidth: true
            Layout.preferredHeight: implicitHeight
            panelModel: model
            expandAction: panel.expand
            opacity: model.controlsVisible ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: model.showControls ? 300 : 500; easing.type: Easing.InOutQuad } }
        }

        // What is playing (filled by the context panel).
        Item {
            id: contextSlot
            objectName: "contextSlot"
            Layout.fillWidth: true
            Layout.topMargin: 6
            Layout.preferredHeight: childrenRect.height
            MiniPlayerContextPanel { width: parent.width; height: implicitHeight }
        }

        // The continue-watching row.
        Item {
            id: continueWatchingSlot
            objectName: "continueWatchingSlot"
            Layout.fillWidth: true
            Layout.topMargin: 6
            Layout.preferredHeight: childrenRect.height
            ContinueWatchingView { width: parent.width; height: implicitHeight }
        }

        Item { Layout.fillHeight: true }
    }
}
