import QtQuick
import QtQuick.Controls
import Qt5Compat.GraphicalEffects
import Kalvane

// The layer that asks for the PIN of a locked category. It covers its whole
// window above everything, open sheets and alerts included, and makes a
// fresh pad each time it shows.
Item {
    id: root
    property var overlayManager: PINOverlayManager
    property var parental: ParentalControlManager
    readonly property bool showing: overlayManager.isShowing

    anchors.fill: parent
    z: 9999

    onShowingChanged: showing ? layer.open() : layer.close()
    Component.onCompleted: if (showing) layer.open()

    Popup {
        id: layer
        objectName: "pinOverlayLayer"
        parent: Overlay.overlay
        x: 0
        y: 0
        width: parent ? parent.width : 0
        height: parent ? parent.height : 0
        z: 9999
        modal: true
        dim: false
        focus: true
        padding: 0
        closePolicy: Popup.NoAutoClose
        background: null
        // The manager decides: a close from elsewhere is a cancel.
        onClosed: if (root.showing) root.overlayManager.hide()

        enter: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 200; easing.type: Easing.InOutQuad } }
        exit: Transition { NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 200; easing.type: Easing.InOutQuad } }

        contentItem: Item {
            Rectangle {
                objectName: "pinOverlayBackdrop"
                anchors.fill: parent
                color: Qt.rgba(0, 0, 0, 0.75)
                MouseArea {
                    anchors.fill: parent
                    onClicked: root.overlayManager.hide()
                }
            }

            Loader {
                id: padLoader
                objectName: "pinOverlayPadLoader"
                anchors.centerIn: parent
                active: root.showing
                scale: root.showing ? 1 : 0.9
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
                        // Keeps clicks on the pad from reaching the backdrop.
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
    }
}
