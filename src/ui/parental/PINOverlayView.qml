import QtQuick
import Qt5Compat.GraphicalEffects
import Kalvane

// The layer that asks for the PIN of a locked category, above everything in
// its window. A fresh pad each time it shows.
Item {
    id: root
    property var overlayManager: PINOverlayManager
    property var parental: ParentalControlManager

    anchors.fill: parent
    z: 9999
    opacity: overlayManager.isShowing ? 1 : 0
    visible: opacity > 0
    Behavior on opacity { NumberAnimation { duration: 200; easing.type: Easing.InOutQuad } }

    Rectangle {
        objectName: "pinOverlayBackdrop"
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.75)
        MouseArea {
            anchors.fill: parent
            hoverEnabled: true
            onClicked: root.overlayManager.hide()
        }
    }

    Loader {
        id: padLoader
        objectName: "pinOverlayPadLoader"
        anchors.centerIn: parent
        active: root.overlayManager.isShowing
        scale: root.overlayManager.isShowing ? 1 : 0.9
        Behavior on scale { NumberAnimation { duration: 200; easing.type: Easing.InOutQuad } }
        sourceComponent: Item {
            width: 360
            height: 520
            RectangularGlow {
                anchors.fill: panel
                glowRadius: 30
                color: Qt.rgba(0, 0, 0, 0.5)
                cornerRadius: 16 + glowRadius
            }
            Rectangle {
                id: panel
                anchors.fill: parent
                radius: 16
                color: "black"
                clip: true
                // Swallows clicks so they do not reach the backdrop.
                MouseArea { anchors.fill: parent }
                PINEntryView {
                    objectName: "pinOverlayPad"
                    anchors.fill: parent
                    color: "black"
                    mode: PinPadModel.Verify
                    parental: root.parental
                    promptMessage: root.overlayManager.prompt
                    onSucceeded: root.overlayManager.pinAccepted()
                    onCancelled: root.overlayManager.hide()
                    Component.onCompleted: forceActiveFocus()
                }
            }
        }
    }
}
