import QtQuick
import QtQuick.Controls
import Kalvane

// A modal sheet over the start screen. Its content is made afresh each time
// it opens and destroyed when it has closed.
Popup {
    id: popup
    property bool shown: false
    property Component sheet
    property real sheetWidth: 500
    property real sheetHeight: 600
    // A click outside closes too (sheets without a form to lose).
    property bool closeOnOutside: false
    readonly property var item: loader.item
    signal dismissed()

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(sheetWidth, parent ? parent.width - 40 : sheetWidth)
    height: Math.min(sheetHeight, parent ? parent.height - 40 : sheetHeight)
    modal: true
    dim: true
    padding: 0
    // Takes the keyboard while open, so Escape reaches it and the content
    // (which asks for the focus) gets its keys.
    focus: true
    closePolicy: closeOnOutside ? Popup.CloseOnEscape | Popup.CloseOnPressOutside : Popup.CloseOnEscape

    onShownChanged: shown ? open() : close()
    Component.onCompleted: if (shown) open()
    onClosed: if (shown) dismissed()
    FocusReturn { popup: popup }

    Behavior on height { NumberAnimation { duration: 200; easing.type: Easing.InOutQuad } }

    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.55) }

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 160; easing.type: Easing.OutQuad }
        NumberAnimation { property: "scale"; from: 0.96; to: 1; duration: 160; easing.type: Easing.OutQuad }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 120; easing.type: Easing.InQuad }
    }

    background: Rectangle {
        radius: 14
        color: Theme.dark ? "#15171D" : "#FAFAFC"
        border.width: 1
        border.color: ScreenPalette.hairline(Theme.dark, 0.12)
    }

    contentItem: Loader {
        id: loader
        focus: true
        active: popup.visible
        sourceComponent: popup.sheet
        clip: true
    }
}
