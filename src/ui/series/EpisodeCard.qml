import QtQuick
import Kalvane

// One episode of the selected season. Its row's roles fill it directly and
// the sheet hands in colours worked out once per sheet, so building a card
// runs no script of its own.
Item {
    id: card
    required property int index
    required property string number
    required property string title
    required property string description
    required property url thumbnailUrl
    required property string durationText
    required property bool isHovered
    // Receives play and hover by row.
    property SeriesSheetModel sheetModel
    // The keyboard is on this card.
    property bool keyed: false
    property color fillColor
    property color hoverFillColor
    property color borderColor
    property color hoverBorderColor
    property color placeholderColor
    property color badgeColor

    implicitHeight: 82
    FocusRing { target: body; shown: card.keyed; radius: 15; z: 10 }

    Item {
        id: body
        anchors.fill: parent
        scale: card.isHovered ? 1.02 : 1.0
        Behavior on scale { SpringAnimation { spring: 4; damping: 0.45; epsilon: 0.002 } }

        // Shared images rather than translucent fills: a repaint of the grid
        // copies one picture per card.
        RoundedPanel {
            anchors.fill: parent
            radius: 12
            color: card.isHovered ? card.hoverFillColor : card.fillColor
            borderWidth: 1
            borderColor: card.isHovered ? card.hoverBorderColor : card.borderColor
            smooth: body.scale !== 1
        }

        Item {
            id: thumb
            x: 10
            width: 100
            height: 62
            anchors.verticalCenter: parent.verticalCenter

            RoundedPanel {
                anchors.fill: parent
                radius: 8
                color: card.placeholderColor
                smooth: body.scale !== 1
            }
            Image {
                id: picture
                anchors.fill: parent
                source: card.thumbnailUrl
                asynchronous: true
                fillMode: Image.PreserveAspectCrop
                sourceSize.width: 200
                sourceSize.height: 124
                clip: true
                visible: status === Image.Ready
            }
            // Symbols as the bare C++ item: each card builds less.
            TintedSymbol {
                anchors.centerIn: parent
                width: 20
                height: 20
                symbol: "play.rectangle"
                color: Theme.textSecondary
                visible: picture.status !== Image.Ready
            }
            Rectangle {
                x: 5
                y: 5
                height: badgeText.implicitHeight + 4
                width: badgeText.implicitWidth + 12
                radius: height / 2
                color: card.badgeColor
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
                    color: "#66000000"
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
            x: thumb.x + thumb.width + 12
            width: parent.width - x - 10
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
                TintedSymbol {
                    width: 8
                    height: 8
                    symbol: "clock"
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

    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onEntered: card.sheetModel.setEpisodePointer(card.index, true)
        onExited: card.sheetModel.setEpisodePointer(card.index, false)
        onClicked: card.sheetModel.playEpisodeAt(card.index)
    }
}
