import QtQuick
import QtQuick.Controls
import Kalvane

// The PIN pad: header, lock symbol, four dots, number keys and, for setup and
// change, the step marks. Reports only success and cancel.
Rectangle {
    id: root
    property alias mode: pad.mode
    property alias promptMessage: pad.promptMessage
    property alias parental: pad.parental
    readonly property PinPadModel model: pad
    signal succeeded()
    signal cancelled()

    implicitWidth: 360
    implicitHeight: 520
    color: Qt.rgba(0, 0, 0, 0.95)
    focus: true

    PinPadModel {
        id: pad
        parental: ParentalControlManager
        onSucceeded: root.succeeded()
        onCancelled: root.cancelled()
    }

    Keys.onPressed: (event) => {
        if (event.key >= Qt.Key_0 && event.key <= Qt.Key_9) {
            pad.appendDigit(String(event.key - Qt.Key_0))
            event.accepted = true
        } else if (event.key === Qt.Key_Backspace || event.key === Qt.Key_Delete) {
            pad.deleteLastDigit()
            event.accepted = true
        } else if (event.key === Qt.Key_Escape) {
            pad.cancel()
            event.accepted = true
        }
    }

    Column {
        anchors.fill: parent

        // Header
        Rectangle {
            width: parent.width
            height: 72
            color: Qt.rgba(0, 0, 0, 0.8)
            Column {
                anchors { left: parent.left; leftMargin: 16; verticalCenter: parent.verticalCenter }
                spacing: 4
                Text {
                    objectName: "padTitle"
                    text: pad.title
                    textFormat: Text.PlainText
                    color: "white"
                    font.pixelSize: 22
                    font.bold: true
                }
                Text {
                    objectName: "padSubtitle"
                    text: pad.subtitle
                    textFormat: Text.PlainText
                    color: "#8E8E93"
                    font.pixelSize: 15
                }
            }
            AbstractButton {
                objectName: "padClose"
                anchors { right: parent.right; rightMargin: 16; verticalCenter: parent.verticalCenter }
                width: 26
                height: 26
                onClicked: pad.cancel()
                contentItem: TintedIcon { symbol: "xmark.circle.fill"; size: 24; color: "#8E8E93" }
            }
        }
        Rectangle { width: parent.width; height: 1; color: Qt.rgba(0.56, 0.56, 0.58, 0.3) }

        Item {
            width: parent.width
            height: parent.height - 73
            Column {
                id: body
                anchors.horizontalCenter: parent.horizontalCenter
                y: Math.max(8, (parent.height - height - (pad.stepLabels.length > 0 ? 40 : 0)) / 2)
                spacing: 0

                TintedIcon {
                    objectName: "padLockIcon"
                    anchors.horizontalCenter: parent.horizontalCenter
                    symbol: pad.isLocked ? "lock.fill" : (pad.mode === PinPadModel.Setup ? "lock.open.fill" : "lock.fill")
                    size: 34
                    color: pad.isLocked ? "#FF453A" : "#0A84FF"
                }
                Item { width: 1; height: 12 }

                Text {
                    objectName: "padPrompt"
                    visible: pad.promptMessage.length > 0
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 320
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: pad.promptMessage
                    textFormat: Text.PlainText
                    color: "white"
                    font.pixelSize: 15
                }
                Item { width: 1; height: 12; visible: pad.promptMessage.length > 0 }

                Row {
                    id: dots
                    objectName: "padDots"
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: 16
                    property real shake: 0
                    transform: Translate { x: dots.shake }
                    Repeater {
                        model: 4
                        Item {
                            width: 18
                            height: 18
                            Rectangle {
                                anchors.fill: parent
                                radius: 9
                                color: "transparent"
                                border.width: 2
                                border.color: Qt.rgba(1, 1, 1, 0.2)
                            }
                            Rectangle {
                                anchors.fill: parent
                                radius: 9
                                color: "white"
                                scale: index < pad.enteredCount ? 1 : 0.00001
                                opacity: index < pad.enteredCount ? 1 : 0
                                Behavior on scale { NumberAnimation { duration: 100; easing.type: Easing.OutQuad } }
                                Behavior on opacity { NumberAnimation { duration: 100; easing.type: Easing.OutQuad } }
                            }
                        }
                    }
                    SequentialAnimation {
                        running: pad.isShaking
                        loops: 5
                        NumberAnimation { target: dots; property: "shake"; to: -10; duration: 80; easing.type: Easing.InOutQuad }
                        NumberAnimation { target: dots; property: "shake"; to: 0; duration: 80; easing.type: Easing.InOutQuad }
                        onStopped: dots.shake = 0
                    }
                }
                Item { width: 1; height: 16 }

                Column {
                    visible: pad.isLocked
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: 4
                    Text {
                        objectName: "padLockTitle"
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: pad.lockTitle
                        textFormat: Text.PlainText
                        color: "#FF453A"
                        font.pixelSize: 15
                        font.bold: true
                    }
                    Text {
                        objectName: "padLockDetail"
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: pad.lockDetail
                        textFormat: Text.PlainText
                        color: Qt.rgba(1, 0.27, 0.23, 0.7)
                        font.pixelSize: 12
                    }
                }
                Text {
                    objectName: "padError"
                    visible: !pad.isLocked
                    anchors.horizontalCenter: parent.horizontalCenter
                    height: 16
                    text: pad.errorMessage
                    textFormat: Text.PlainText
                    color: "#FF453A"
                    font.pixelSize: 12
                    opacity: pad.errorMessage.length > 0 ? 1 : 0
                    Behavior on opacity { NumberAnimation { duration: 150 } }
                }
                Item { width: 1; height: 10 }

                // Keypad
                Column {
                    objectName: "padKeys"
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: 10
                    enabled: !pad.isLocked
                    opacity: pad.isLocked ? 0.4 : 1
                    Repeater {
                        model: [["1", "2", "3"], ["4", "5", "6"], ["7", "8", "9"], ["", "0", "del"]]
                        Row {
                            required property var modelData
                            spacing: 20
                            Repeater {
                                model: parent.modelData
                                Item {
                                    required property string modelData
                                    width: 58
                                    height: 58
                                    AbstractButton {
                                        id: key
                                        readonly property string label: parent.modelData
                                        readonly property bool isDelete: label === "del"
                                        objectName: "padKey_" + label
                                        anchors.fill: parent
                                        visible: label.length > 0
                                        focusPolicy: Qt.NoFocus
                                        onClicked: isDelete ? pad.deleteLastDigit() : pad.appendDigit(label)
                                        background: Rectangle {
                                            radius: 29
                                            color: key.isDelete ? Qt.rgba(1, 1, 1, key.pressed ? 0.12 : 0.05)
                                                                : Qt.rgba(1, 1, 1, key.pressed ? 0.18 : 0.08)
                                            border.width: key.isDelete ? 0 : 1
                                            border.color: Qt.rgba(1, 1, 1, 0.1)
                                        }
                                        contentItem: Item {
                                            Text {
                                                anchors.centerIn: parent
                                                visible: !key.isDelete
                                                text: key.label
                                                textFormat: Text.PlainText
                                                color: "white"
                                                font.pixelSize: 24
                                                font.weight: Font.Medium
                                            }
                                            TintedIcon {
                                                anchors.centerIn: parent
                                                visible: key.isDelete
                                                symbol: "delete.backward"
                                                size: 20
                                                color: "white"
                                            }
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }

            // Step marks (setup and change)
            Row {
                objectName: "padSteps"
                visible: pad.stepLabels.length > 0
                anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: 20 }
                spacing: 8
                Repeater {
                    model: pad.stepLabels
                    Column {
                        required property string modelData
                        required property int index
                        spacing: 4
                        Rectangle {
                            anchors.horizontalCenter: parent.horizontalCenter
                            width: 8; height: 8; radius: 4
                            color: index === pad.stepIndex ? "#0A84FF" : Qt.rgba(1, 1, 1, 0.2)
                        }
                        Text {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: modelData
                            textFormat: Text.PlainText
                            font.pixelSize: 9
                            color: index === pad.stepIndex ? "#0A84FF" : "#8E8E93"
                        }
                    }
                }
            }
        }
    }
}
