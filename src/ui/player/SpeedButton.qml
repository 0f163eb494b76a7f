import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kalvane

// Playback speed: shows the rate read when it came on screen (or last
// chosen) and offers the speed list.
AbstractButton {
    id: button
    objectName: "SpeedButton"
    // Its menu is up: the bar that hosts it stays.
    readonly property bool menuOpen: menu.visible
    property PlayerControlsModel controls
    readonly property real currentRate: controls ? controls.currentRate : 1
    implicitWidth: 40
    implicitHeight: 28
    focusPolicy: Qt.NoFocus
    Accessible.name: Lang.revision, Lang.localized("player.speed")

    background: Rectangle { radius: 6; color: Qt.rgba(1, 1, 1, 0.15) }
    contentItem: Text {
        objectName: "speedLabel"
        text: ControlsLogic.speedLabel(button.currentRate)
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        color: "white"
        font.pixelSize: 13
        font.weight: Font.DemiBold
        font.family: "monospace"
    }

    Component.onCompleted: if (controls) controls.readRate()
    onClicked: menu.visible ? menu.close() : menu.open()

    Popup {
        id: menu
        objectName: "speedMenu"
        width: 160
        padding: 0
        x: (button.width - width) / 2
        // The bar sits at the bottom of the video: the list opens upward.
        y: -height - 4
        margins: 8
        background: Rectangle { radius: 8; color: "#1E2027"; border.color: Qt.rgba(1, 1, 1, 0.12) }
        contentItem: Column {
            Repeater {
                model: ControlsLogic.speeds
                delegate: Column {
                    id: row
                    required property var modelData
                    required property int index
                    width: 160
                    AbstractButton {
                        objectName: "speed_" + row.modelData
                        width: 160
                        height: 32
                        focusPolicy: Qt.NoFocus
                        background: Rectangle { color: parent.hovered ? Qt.rgba(1, 1, 1, 0.08) : "transparent" }
                        contentItem: RowLayout {
                            Text {
                                Layout.leftMargin: 16
                                Layout.fillWidth: true
                                text: ControlsLogic.sameRate(row.modelData, 1)
                                      ? (Lang.revision, Lang.localized("player.speed_normal"))
                                      : ControlsLogic.speedLabel(row.modelData)
                                color: "white"
                                font.pixelSize: 13
                            }
                            TintedIcon {
                                Layout.rightMargin: 16
                                visible: ControlsLogic.sameRate(row.modelData, button.currentRate)
                                symbol: "checkmark"
                                size: 12
                                color: "#0A84FF"
                            }
                        }
                        onClicked: {
                            menu.close()
                            if (button.controls)
                                button.controls.chooseRate(row.modelData)
                        }
                    }
                    Rectangle {
                        visible: row.index < ControlsLogic.speeds.length - 1
                        width: 160
                        height: 1
                        color: Qt.rgba(1, 1, 1, 0.1)
                    }
                }
            }
        }
    }
}
