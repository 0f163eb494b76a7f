import QtQuick
import QtQuick.Layouts
import Kalvane

// Under the panel's video: the VOD seek bar and the row of buttons. All
// actions go through the panel's model; the cast button fills `castSlot`.
Item {
    id: card
    objectName: "panelControlsCard"
    required property PlayerPanelModel panelModel
    property var expandAction: null

    readonly property color buttonTint: Theme.dark ? Qt.rgba(1, 1, 1, 0.05) : Qt.rgba(0, 0, 0, 0.05)
    readonly property color outline: Qt.rgba(Theme.separator.r, Theme.separator.g, Theme.separator.b,
                                              Theme.separator.a * 0.4)
    readonly property color blue: Qt.rgba(0.3, 0.6, 1.0, 1)

    implicitHeight: box.implicitHeight + 10

    Rectangle {
        id: box
        anchors { left: parent.left; right: parent.right; top: parent.top; leftMargin: 10; rightMargin: 10; topMargin: 10 }
        implicitHeight: column.implicitHeight + 20
        radius: 12
        color: card.buttonTint

        ColumnLayout {
            id: column
            anchors { left: parent.left; right: parent.right; top: parent.top; leftMargin: 16; rightMargin: 16; topMargin: 10 }
            spacing: 8

            // Seek bar: 3 high, 4 in from each side; click or drag (VOD only).
            Item {
                id: seekBar
                objectName: "seekBar"
                Layout.fillWidth: true
                Layout.leftMargin: 4
                Layout.rightMargin: 4
                Layout.preferredHeight: 3
                Rectangle {
                    anchors.fill: parent
                    radius: 1.5
                    color: Qt.rgba(Theme.background.r, Theme.background.g, Theme.background.b, 0.4)
                }
                Rectangle {
                    objectName: "seekFill"
                    height: parent.height
                    width: parent.width * card.panelModel.seekFill
                    radius: 1.5
                    color: card.blue
                }
                MouseArea {
                    anchors.fill: parent
                    anchors.topMargin: -6
                    anchors.bottomMargin: -6
                    preventStealing: true
                    onPressed: (mouse) => card.panelModel.seekAt(mouse.x, seekBar.width)
                    onPositionChanged: (mouse) => { if (pressed) card.panelModel.seekAt(mouse.x, seekBar.width) }
                }
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 12

                // The buttons never shrink; the cast pill gives way instead.
                Row {
                    Layout.minimumWidth: implicitWidth
                    spacing: 8
                    PanelIconButton {
                        objectName: "playPauseButton"
                        symbol: VLCPlayer.isPlaying ? "pause.fill" : "play.fill"
                        symbolSize: 13
                        onClicked: card.panelModel.togglePlayPause()
                    }
                    PanelIconButton {
                        objectName: "stopButton"
                        symbol: "stop.fill"
                        symbolSize: 11
                        onClicked: card.panelModel.stop()
                    }
                    PanelIconButton {
                        objectName: "muteButton"
                        symbol: VLCPlayer.isMuted ? "speaker.slash.fill" : "speaker.wave.2.fill"
                        symbolSize: 11
                        symbolColor: VLCPlayer.isMuted ? "#ff3b30" : Theme.text
                        onClicked: card.panelModel.toggleMute()
                    }
                }

                Rectangle {
                    Layout.preferredWidth: 1
                    Layout.preferredHeight: 20
                    color: Theme.separator
                }

                // The cast button (28 high on the button tint, outlined; wider
                // while casting, when the row has room for its label). It sits
                // in the free width, so it never pushes the buttons after it.
                Item {
                    id: castRoom
                    Layout.fillWidth: true
                    Layout.minimumWidth: 28
                    Layout.preferredHeight: 28
                    Rectangle {
                        width: Math.min(castRoom.width, Math.max(28, (castButton.casting ? castButton.castingWidth
                                                                                          : castButton.implicitWidth) + 4))
                        height: 28
                        radius: 6
                        color: card.buttonTint
                        border.width: 1
                        border.color: Theme.separator
                        Item {
                            id: castSlot
                            objectName: "castSlot"
                            anchors.fill: parent
                            CompactCastButton {
                                id: castButton
                                objectName: "compactCastButton"
                                anchors.centerIn: parent
                                labelAllowed: castRoom.width >= castingWidth + 4
                            }
                        }
                    }
                }

                Row {
                    Layout.minimumWidth: implicitWidth
                    spacing: 8
                    PanelIconButton {
                        objectName: "openWindowButton"
                        symbol: "macwindow"
                        outline: card.outline
                        tooltipKey: "player.open_window"
                        onClicked: card.panelModel.openWindow()
                    }
                    PanelIconButton {
                        objectName: "pipButton"
                        readonly property bool active: card.panelModel.isPiPActive
                        enabled: card.panelModel.pipAvailable
                        symbol: active ? "pip.exit" : "pip.enter"
                        symbolColor: active ? card.blue : Theme.text
                        fill: active ? Qt.rgba(0.3, 0.6, 1.0, 0.15) : card.buttonTint
                        outline: active ? Qt.rgba(0.3, 0.6, 1.0, 0.4) : card.outline
                        tooltipKey: "player.pip"
                        onClicked: card.panelModel.togglePiP()
                    }
                    PanelIconButton {
                        objectName: "expandButton"
                        symbol: "arrow.up.left.and.arrow.down.right"
                        outline: card.outline
                        tooltipKey: "player.expand"
                        onClicked: if (typeof card.expandAction === "function") card.expandAction()
                    }
                }
            }
        }
    }
}
