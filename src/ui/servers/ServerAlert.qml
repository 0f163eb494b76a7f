import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kalvane

// A small modal alert with a title, a message and one or two buttons.
Popup {
    id: alert
    property bool shown: false
    property string title
    property string message
    property string symbol
    property color tint: ScreenPalette.blue
    property string cancelText
    property string actionText
    property bool destructive: false
    signal cancelled()
    signal accepted()

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: 380
    modal: true
    padding: 22
    // Takes the keyboard while open, so that Escape, Tab and Return reach the
    // alert and not the control under it that opened it. The first button
    // (cancel, or the only one) starts with the focus and its ring.
    focus: true
    closePolicy: Popup.CloseOnEscape
    onOpened: firstButton.forceActiveFocus(Qt.TabFocusReason)
    FocusReturn { popup: alert }
    onShownChanged: shown ? open() : close()
    Component.onCompleted: if (shown) open()
    onClosed: if (shown) cancelled()

    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.5) }
    enter: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 140 } }
    exit: Transition { NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 100 } }

    background: Rectangle {
        radius: 14
        color: Theme.dark ? "#1C1F27" : "#FFFFFF"
        border.width: 1
        border.color: ScreenPalette.hairline(Theme.dark, 0.12)
    }

    contentItem: ColumnLayout {
        spacing: 14
        TintedIcon {
            Layout.alignment: Qt.AlignHCenter
            visible: alert.symbol.length > 0
            symbol: alert.symbol
            size: 34
            color: alert.tint
        }
        Text {
            objectName: "alertTitle"
            Layout.fillWidth: true
            text: alert.title
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            color: Theme.text
            font.pixelSize: 16
            font.bold: true
        }
        Text {
            objectName: "alertMessage"
            Layout.fillWidth: true
            text: alert.message
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            color: Theme.textSecondary
            font.pixelSize: 13
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 6
            spacing: 10
            SheetButton {
                id: firstButton
                objectName: alert.objectName + "Cancel"
                Layout.fillWidth: true
                text: alert.cancelText
                tint: alert.actionText.length > 0 ? ScreenPalette.gray : ScreenPalette.blue
                filled: alert.actionText.length === 0
                onClicked: alert.cancelled()
            }
            SheetButton {
                objectName: alert.objectName + "Action"
                Layout.fillWidth: true
                visible: alert.actionText.length > 0
                text: alert.actionText
                tint: alert.destructive ? ScreenPalette.red : ScreenPalette.blue
                filled: true
                onClicked: alert.accepted()
            }
        }
    }
}
