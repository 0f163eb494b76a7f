import QtQuick
import Kalvane

// One episode of the selected season; the sheet decides which card is hovered.
Item {
    id: card
    property string number
    property string title
    property string description
    property url thumbnailUrl
    property string durationText
    property bool isHovered: false
    property color accentColor: Qt.rgba(0.8, 0.4, 1.0, 1)
    signal play()
    signal pointerMoved(bool inside)

    readonly property color neutral: Theme.dark ? "white" : "black"
    implicitHeight: 82

    Rectangle {
        id: body
        anchors.fill: parent
        radius: 12
        scale: card.isHovered ? 1.02 : 1.0
        color: card.isHovered ? Qt.rgba(card.accentColor.r, card.accentColor.g, card.accentColor.b, 0.12)
                              : Qt.rgba(card.neutral.r, card.neutral.g, card.neutral.b, 0.05)
        border.width: 1
        border.color: card.isHovered ? Qt.rgba(card.accentColor.r, card.accentColor.g, card.accentColor.b, 0.4)
                                     : Qt.rgba(card.neutral.r, card.neutral.g, card.neutral.b, 0.1)
        Behavior on scale { SpringAnimation { spring: 4; damping: 0.45; epsilon: 0.002 } }

        Row {
            anchors.fill: parent
            anchors.margins: 10
            spacing: 12

            Item {
                id: thumb
                width: 100
                height: 62
                anchors.verticalCenter: parent.verticalCenter

                Rectangle {
                    anchors.fill: parent
                    radius: 8
                    color: Qt.rgba(card.neutral.r, card.neutral.g, card.neutral.b, 0.05)
                }
                Image {
                    id: picture
                    anchors.fill: parent
                    source: card.thumbnailUrl
                    asynchronous: true
                    fillMode: Image.PreserveAspectCrop
                    sourceSize: Qt.size(200, 124)
                    clip: true
                    visible: status === Image.Ready
                }
                TintedIcon {
                    anchors.centerIn: parent
                    symbol: "play.rectangle"
                    size: 20
                    color: Theme.textSecondary
                    visible: picture.status !== Image.Ready
                }
                Rectangle {
                    x: 5
                    y: 5
                    height: badgeText.implicitHeight + 4
                    width: badgeText.implicitWidth + 12
                    radius: height / 2
                    color: Qt.rgba(card.accentColor.r, card.accentColor.g, card.accentColor.b, 0.85)
                    Text {
                        id: badgeText
                        anchors.centerIn: parent
                        text: card.number
                        textFormat: Text.PlainText
                        font.pixelSize: 10
                        font.weight: Font.Black
                        color: "white"
                    }
                }
                // Built for the hovered card only: a season shows many cards.
                Loader {
                    anchors.fill: parent
                    active: card.isHovered
                    sourceComponent: Rectangle {
                        radius: 8
                        color: Qt.rgba(0, 0, 0, 0.4)
                        TintedIcon {
                            anchors.centerIn: parent
                            symbol: "play.fill"
                            size: 22
                            color: "white"
                        }
                    }
                }
            }

            Column {
                width: parent.width - thumb.width - 12
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4
                Text {
                    width: parent.width
                    text: card.title
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                    color: Theme.text
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
                Text {
                    width: parent.width
                    visible: card.description.length > 0
                    text: card.description
                    textFormat: Text.PlainText
                    font.pixelSize: 10
                    color: Theme.textSecondary
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
                Row {
                    visible: card.durationText.length > 0
                    spacing: 3
                    TintedIcon {
                        symbol: "clock"
                        size: 8
                        color: Theme.textSecondary
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Text {
                        text: card.durationText
                        textFormat: Text.PlainText
                        font.pixelSize: 10
                        color: Theme.textSecondary
                    }
                }
            }
        }
    }

    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onEntered: card.pointerMoved(true)
        onExited: card.pointerMoved(false)
        onClicked: card.play()
    }
}
