import QtQuick
import QtQuick.Controls
import Kalvane

// A modal sheet over the main window. `open` follows the presenter's flag;
// the content is built afresh each time it is presented, unless
// `keepContent` holds: then it is built ahead, at idle, and kept while
// hidden, and each showing only refills it. Closing (Escape, a click
// outside, or the content's closeRequested signal) calls `dismissed`.
Popup {
    id: sheet
    property bool shown: false
    property bool keepContent: false
    property Component content
    readonly property Item contentItemLoaded: loader.item
    signal dismissed()

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 80 : 800, 900)
    height: Math.min(parent ? parent.height - 80 : 600, 680)
    modal: true
    focus: true
    padding: 0
    visible: shown
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onClosed: if (shown) dismissed()

    background: Rectangle {
        radius: 14
        color: Theme.surface
        border.width: 1
        border.color: Theme.glassStroke
    }

    Loader {
        id: loader
        anchors.fill: parent
        active: sheet.shown || sheet.keepContent
        // A showing before the content is built finishes it at once.
        asynchronous: sheet.keepContent && !sheet.shown
        sourceComponent: sheet.content
    }
    Connections {
        target: loader.item
        ignoreUnknownSignals: true
        function onCloseRequested() { sheet.dismissed() }
    }
}
