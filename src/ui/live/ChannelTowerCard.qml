import QtQuick
import Kalvane

// One card of the channel tower. The tower places, scales, fades and tilts
// it (the focused card also with the drag); the card draws the channel,
// richer when it is the selected one.
Item {
    id: card
    property string name
    property string initials
    property url logo
    property bool favorite: false
    property bool hasProgram: false
    property string programTitle
    property real progress: 0
    property bool airing: false
    property string category
    property color accentColor: Theme.accent
    property bool isSelected: false
    property real dragOffset: 0
    readonly property bool dark: Theme.dark

    function grey(level) { return Qt.rgba(level, level, level, 1) }
    function tint(alpha) { return Qt.rgba(accentColor.r, accentColor.g, accentColor.b, alpha) }

    // The selected card's glow is the tower's one glow, moved into it; the
    // others get a light drop shadow without an effect pass.
    Rectangle {
        visible: !card.isSelected
        anchors.fill: body
        anchors.topMargin: 3
        anchors.bottomMargin: -3
        radius: 16
        color: Qt.rgba(0, 0, 0, 0.2)
    }

    Rectangle {
        id: body
        objectName: "towerCardBody"
        anchors.fill: parent
        radius: 16
        color: card.dark ? card.grey(0.08) : card.grey(0.94)
        gradient: card.isSelected ? selectedFill : null
        border.width: card.isSelected ? 1.5 : 0.5
        border.color: card.isSelected ? card.tint(0.6) : (card.dark ? Qt.rgba(1, 1, 1, 0.1) : Qt.rgba(0, 0, 0, 0.1))

        Gradient {
            id: selectedFill
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: card.dark ? card.grey(0.18) : card.grey(0.95) }
            GradientStop { position: 1; color: card.dark ? card.grey(0.1) : card.grey(0.88) }
        }

        // The programme's elapsed share, across the card.
        Rectangle {
            objectName: "towerProgressFill"
            visible: card.isSelected && card.hasProgram && card.progress > 0
            width: parent.width * Math.min(1, Math.max(0, card.progress))
            height: parent.height
            radius: 16
            color: card.tint(0.12)
        }
    }
    Rectangle {
        visible: card.isSelected
        anchors.fill: parent
        anchors.margins: -2
        radius: 18
        color: "transparent"
        border.width: 2
        border.color: card.tint(0.9)
    }

    Row {
        id: content
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        anchors.topMargin: 12
        anchors.bottomMargin: 12
        spacing: 14

        Item {
            id: logoBox
            width: 56
            height: 56
            anchors.verticalCenter: parent.verticalCenter
            Image {
                id: logoImage
                anchors.fill: parent
                source: card.logo
                asynchronous: true
                sourceSize: Qt.size(112, 112)
                fillMode: Image.PreserveAspectFit
                visible: status === Image.Ready
            }
            Rectangle {
                anchors.fill: parent
                visible: logoImage.status !== Image.Ready
                radius: 10
                color: card.tint(0.2)
                Text {
                    anchors.centerIn: parent
                    text: card.initials
                    textFormat: Text.PlainText
                    font.pixelSize: 16
                    font.weight: Font.Black
                    color: "white"
                }
            }
        }

        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: content.width - logoBox.width - content.spacing * 2 - (card.isSelected ? 48 : 0)
            spacing: 4
            Row {
                spacing: 6
                width: parent.width
                Text {
                    objectName: "towerCardName"
                    width: Math.min(implicitWidth, parent.width - (card.favorite ? 20 : 0))
                    text: card.name
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pixelSize: card.isSelected ? 18 : 15
                    font.bold: true
                    color: Theme.text
                }
                // Icons are effect items: made only where they show.
                Loader {
                    objectName: "towerFavoriteStar"
                    active: card.favorite
                    visible: active
                    anchors.verticalCenter: parent.verticalCenter
                    sourceComponent: TintedIcon { symbol: "star.fill"; size: card.isSelected ? 11 : 9; color: "#FFCC00" }
                }
            }
            Row {
                visible: card.hasProgram
                spacing: 6
                width: parent.width
                LiveBadge {
                    objectName: "towerLiveBadge"
                    visible: card.airing
                    anchors.verticalCenter: parent.verticalCenter
                    fontSize: 9
                }
                Text {
                    width: parent.width - (card.airing ? 50 : 0)
                    text: card.programTitle
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pixelSize: card.isSelected ? 13 : 11
                    color: Theme.textSecondary
                }
            }
            Text {
                visible: !card.hasProgram
                width: parent.width
                text: card.category
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: 12
                color: Qt.rgba(Theme.textSecondary.r, Theme.textSecondary.g, Theme.textSecondary.b, 0.6)
            }
        }
    }

    // The play disc at the trailing end of the selected card: kept once
    // made and only shown, so a step builds no items.
    property bool discMade: false
    Loader {
        objectName: "towerPlayDisc"
        active: card.isSelected || card.discMade
        visible: card.isSelected
        onLoaded: card.discMade = true
        anchors.right: parent.right
        anchors.rightMargin: 20
        anchors.verticalCenter: parent.verticalCenter
        sourceComponent: Rectangle {
            width: 44
            height: 44
            radius: 22
            color: card.accentColor
            TintedIcon {
                anchors.centerIn: parent
                anchors.horizontalCenterOffset: 2
                symbol: "play.fill"
                size: 16
                color: "white"
            }
        }
    }
}
