import QtQuick
import QtQuick.Controls
import Qt5Compat.GraphicalEffects
import Kalvane

// One resume point: poster with its progress and source mark, the texts, and
// while hovered a play and a remove button.
Item {
    id: card
    required property int index
    required property string key
    required property string title
    required property string posterUrl
    required property real percentage
    required property string positionText
    required property string remainingText
    required property bool isForeign
    required property string sourceName
    signal play()
    signal remove()
    readonly property bool isHovered: hover.hovered
    readonly property bool dark: Theme.dark
    readonly property color orange: "#ff9f0a"
    readonly property color blue: "#0a84ff"
    objectName: "continueCard_" + index
    implicitHeight: Math.max(46, texts.implicitHeight) + 16

    HoverHandler { id: hover }
    // Below the buttons: a click on them is theirs alone.
    MouseArea {
        objectName: "cardArea"
        anchors.fill: parent
        onClicked: card.play()
    }

    Rectangle {
        anchors.fill: parent
        radius: 8
        color: card.isHovered ? (card.dark ? Qt.rgba(1, 1, 1, 0.1) : Qt.rgba(0, 0, 0, 0.08))
                              : (card.dark ? Qt.rgba(1, 1, 1, 0.06) : Qt.rgba(0, 0, 0, 0.04))
        Behavior on color { ColorAnimation { duration: 150; easing.type: Easing.InOutQuad } }
    }

    // Thumbnail 72 x 46.
    Item {
        id: thumb
        x: 8
        anchors.verticalCenter: parent.verticalCenter
        width: 72; height: 46
        Item {
            id: thumbContent
            anchors.fill: parent
            visible: false
            Rectangle {
                anchors.fill: parent
                color: Qt.rgba(0.5, 0.5, 0.5, 0.2)
                TintedIcon {
                    anchors.centerIn: parent
                    visible: poster.status !== Image.Ready
                    symbol: "film"; size: 16; color: Theme.textSecondary
                }
            }
            Image {
                id: poster
                anchors.fill: parent
                source: card.posterUrl
                asynchronous: true
                fillMode: Image.PreserveAspectCrop
                visible: status === Image.Ready
            }
            Rectangle {
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                height: 3
                color: Qt.rgba(0, 0, 0, 0.5)
                Rectangle {
                    objectName: "progressFill"
                    width: parent.width * card.percentage
                    height: 3
                    color: card.orange
                }
            }
        }
        Rectangle { id: thumbMask; anchors.fill: parent; radius: 6; visible: false }
        OpacityMask { anchors.fill: parent; source: thumbContent; maskSource: thumbMask }
        // Source mark in the top right corner.
        Rectangle {
            objectName: "sourceBadge"
            visible: card.isForeign
            anchors { right: parent.right; top: parent.top; margins: 3 }
            width: 13; height: 13; radius: 6.5
            color: Qt.rgba(0.04, 0.52, 1, 0.85)
            TintedIcon { anchors.centerIn: parent; symbol: "server.rack"; size: 7; color: "white" }
        }
    }

    Column {
        id: texts
        anchors { left: thumb.right; leftMargin: 10; right: buttons.left; rightMargin: 6
                  verticalCenter: parent.verticalCenter }
        spacing: 3
        Text {
            width: parent.width
            text: card.title
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            font.pixelSize: 11; font.weight: Font.DemiBold
            color: Theme.text
        }
        Text {
            objectName: "sourceLine"
            visible: card.isForeign
            width: parent.width
            text: card.sourceName
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.pixelSize: 9
            color: Qt.rgba(0.04, 0.52, 1, 0.8)
        }
        Text {
            text: card.remainingText
            textFormat: Text.PlainText
            font.pixelSize: 9
            color: Theme.textSecondary
        }
        Text {
            text: card.positionText
            textFormat: Text.PlainText
            font.pixelSize: 9
            font.family: "monospace"
            color: Qt.rgba(1, 0.62, 0.04, 0.8)
        }
    }

    Column {
        id: buttons
        anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
        spacing: 4
        width: card.isHovered ? 26 : 0
        visible: card.isHovered
        scale: card.isHovered ? 1 : 0.01
        opacity: card.isHovered ? 1 : 0
        Behavior on scale { NumberAnimation { duration: 150 } }
        Behavior on opacity { NumberAnimation { duration: 150 } }
        AbstractButton {
            objectName: "playButton"
            width: 26; height: 26
            onClicked: card.play()
            background: Rectangle { radius: 13; color: Qt.rgba(1, 0.62, 0.04, 0.85) }
            contentItem: Item {
                TintedIcon { anchors.centerIn: parent; symbol: "play.fill"; size: 10; color: "white" }
            }
        }
        AbstractButton {
            objectName: "removeButton"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 18; height: 18
            onClicked: card.remove()
            background: Rectangle {
                radius: 9
                color: Qt.rgba(Theme.textSecondary.r, Theme.textSecondary.g, Theme.textSecondary.b, 0.15)
            }
            contentItem: Item {
                TintedIcon { anchors.centerIn: parent; symbol: "xmark"; size: 8; color: Theme.textSecondary }
            }
        }
    }
}
