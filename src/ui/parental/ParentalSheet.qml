import QtQuick
import Kalvane
import QtQuick.Controls

// A modal sheet of the parental screens; its content is made afresh each time.
Popup {
    id: popup
    property bool shown: false
    property Component sheet
    property real sheetWidth: 360
    property real sheetHeight: 520
    readonly property var item: loader.item
    signal dismissed()

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: sheetWidth
    height: sheetHeight
    modal: true
    dim: true
    padding: 0
    focus: true
    closePolicy: Popup.CloseOnEscape
    // The control that opened the sheet has the keyboard back once it closes.
    FocusReturn { popup: popup }

    onShownChanged: shown ? open() : close()
    Component.onCompleted: if (shown) open()
    onClosed: if (shown) dismissed()

    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.6) }
    enter: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 150 } }
    exit: Transition { NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 120 } }
    background: Rectangle { color: "black"; radius: 12; clip: true }

    contentItem: Loader {
        id: loader
        focus: true
        active: popup.visible
        sourceComponent: popup.sheet
        clip: true
    }
}
