import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kalvane

// The settings screen's alerts: a title, a message and up to two buttons.
// Asynchronous: show() returns at once and the chosen action runs when the
// user answers. With `cancelKey` set the first button cancels; otherwise it
// is the "OK" that only closes.
Popup {
    id: alert
    objectName: "settingsAlert"
    property string title
    property string message
    property string cancelKey: ""
    property string actionKey: ""
    property bool destructive: false
    property var action: null

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(440, parent ? parent.width - 40 : 440)
    modal: true
    dim: true
    padding: 20
    // Takes the keyboard while open: Escape closes the alert, not what is under
    // it. The first button starts with the focus and its ring, and the control
    // that opened the alert has the keyboard back once it closes.
    focus: true
    closePolicy: Popup.CloseOnEscape
    onOpened: firstButton.forceActiveFocus(Qt.TabFocusReason)
    FocusReturn { popup: alert }
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.45) }
    // The controls follow the screen's theme.
    palette.button: Theme.surfaceRaised
    palette.buttonText: Theme.text
    palette.window: Theme.surface
    palette.windowText: Theme.text
    palette.base: Theme.surface
    palette.alternateBase: Theme.surfaceRaised
    palette.text: Theme.text
    palette.highlight: Theme.accent
    palette.highlightedText: "white"
    palette.light: Theme.surfaceRaised
    palette.midlight: Theme.surfaceRaised
    palette.mid: Theme.dark ? Qt.lighter(Theme.surfaceRaised, 1.7) : Theme.textSecondary
    // The filled action button: accent with white text, not a light grey.
    palette.dark: Theme.accent
    palette.brightText: "white"

    // An informational alert with one "OK" button, or with a second action.
    function inform(titleText, messageText, secondKey, secondAction) {
        show(titleText, messageText, "", secondKey || "", secondAction || null, false)
    }
    // A confirmation: cancel, and one action button.
    function confirm(titleText, messageText, buttonKey, buttonAction, isDestructive) {
        show(titleText, messageText, "general.cancel", buttonKey, buttonAction, isDestructive === true)
    }
    function show(titleText, messageText, cancel, second, secondAction, isDestructive) {
        title = titleText
        message = messageText
        cancelKey = cancel
        actionKey = second
        action = secondAction
        destructive = isDestructive
        open()
    }

    background: Rectangle {
        radius: 12
        color: Theme.surface
        border.width: 1
        border.color: Theme.glassStroke
    }

    contentItem: ColumnLayout {
        spacing: 12
        Text {
            objectName: "alertTitle"
            text: alert.title
            textFormat: Text.PlainText
            font.pixelSize: 15
            font.bold: true
            color: Theme.text
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        ScrollView {
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(messageText.implicitHeight, 360)
            visible: alert.message.length > 0
            clip: true
            Text {
                id: messageText
                objectName: "alertMessage"
                width: alert.availableWidth
                text: alert.message
                textFormat: Text.PlainText
                font.pixelSize: 13
                color: Theme.textSecondary
                wrapMode: Text.Wrap
            }
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 8
            Button {
                id: firstButton
                objectName: "alertFirstButton"
                text: Lang.revision, Lang.localized(alert.cancelKey.length > 0 ? alert.cancelKey : "general.ok")
                onClicked: alert.close()
            }
            Button {
                objectName: "alertActionButton"
                visible: alert.actionKey.length > 0
                highlighted: !alert.destructive
                text: Lang.revision, Lang.localized(alert.actionKey)
                palette.buttonText: alert.destructive ? Theme.danger : Theme.text
                onClicked: {
                    const run = alert.action
                    alert.close()
                    if (run)
                        run()
                }
            }
        }
    }
}
