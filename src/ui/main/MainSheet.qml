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

    // A content of its own size (its implicit size) keeps it, within the
    // window less a margin; one without takes 900 x 680.
    readonly property real naturalWidth: loader.item && loader.item.implicitWidth > 0 ? loader.item.implicitWidth : 900
    readonly property real naturalHeight: loader.item && loader.item.implicitHeight > 0 ? loader.item.implicitHeight : 680
    // The frame's corners follow a content that rounds its own.
    readonly property real cornerRadius: loader.item && loader.item.sheetRadius !== undefined ? loader.item.sheetRadius : 14

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 80 : 800, naturalWidth)
    height: Math.min(parent ? parent.height - 80 : 600, naturalHeight)
    modal: true
    focus: true
    padding: 0
    visible: shown
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onClosed: if (shown) dismissed()
    FocusReturn { popup: sheet }

    background: Rectangle {
        radius: sheet.cornerRadius
        color: Theme.surface
        border.width: 1
        border.color: Theme.glassStroke
    }

    Loader {
        id: loader
        anchors.fill: parent
        // Hands the keyboard on to the content's focused control.
        focus: true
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
