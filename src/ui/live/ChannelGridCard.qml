import QtQuick
import Qt5Compat.GraphicalEffects
import Kalvane

// One card of the channel grid: logo area with the play disc while hovered
// and the favourite star, the name, and the current programme with its bar.
Item {
    id: card
    property string name
    property string initials
    property url logo
    property bool favorite: false
    property bool hasProgram: false
    property string programTitle
    property real progress: 0
    property color accentColor: Theme.accent
    property bool isHovered: false
    readonly property bool dark: Theme.dark

    function tint(alpha) { return Qt.rgba(accentColor.r, accentColor.g, accentColor.b, alpha) }

    implicitHeight: 80 + textBlock.implicitHeight
    scale: isHovered ? 1.03 : 1.0
    Behavior on scale { NumberAnimation { duration: 250; easing.type: Easing.OutBack } }
    // How far the hover look is shown; its parts exist only while it shows,
    // so a card scrolled in builds none of them.
    property real hoverLevel: isHovered ? 1 : 0
    Behavior on hoverLevel { NumberAnimation { duration: 150; easing.type: Easing.InOutQuad } }

    // The accent shadow only on the hovered card.
    Loader {
        anchors.fill: parent
        active: card.isHovered
        sourceComponent: RectangularGlow {
            glowRadius: 8
            cornerRadius: 12
            color: card.tint(0.2)
        }
    }

    // One shared image per look: every card on screen is repainted at each scroll step.
    RoundedPanel {
        objectName: "gridCardBackground"
        anchors.fill: parent
        radius: 12
        color: card.isHovered ? (card.dark ? Qt.rgba(1, 1, 1, 0.12) : Qt.rgba(0, 0, 0, 0.09))
                              : (card.dark ? Qt.rgba(1, 1, 1, 0.06) : Qt.rgba(0, 0, 0, 0.04))
        borderWidth: 1
        borderColor: card.isHovered ? card.tint(0.5) : Qt.rgba(1, 1, 1, 0.08)
        smooth: card.scale !== 1
    }

    Rectangle {
        id: logoArea
        width: parent.width
        height: 80
        radius: 10
        color: Qt.rgba(0, 0, 0, 0.25)
        Image {
            id: logoImage
            anchors.fill: parent
            anchors.margins: 14
            source: card.logo
            asynchronous: true
            sourceSize: Qt.size(2 * width, 2 * height)
            fillMode: Image.PreserveAspectFit
            visible: status === Image.Ready
        }
        Text {
            objectName: "gridInitials"
            anchors.centerIn: parent
            visible: logoImage.status !== Image.Ready
            text: card.initials
            textFormat: Text.PlainText
            font.pixelSize: 22
            font.bold: true
            color: card.tint(0.8)
        }
        // The dimmed logo and the play disc, faded in and out with the hover.
        Loader {
            anchors.fill: parent
            active: card.hoverLevel > 0
            sourceComponent: Rectangle {
                radius: 10
                color: Qt.rgba(0, 0, 0, 0.35)
                opacity: card.hoverLevel
                Rectangle {
                    objectName: "gridPlayDisc"
                    width: 36
                    height: 36
                    radius: 18
                    anchors.centerIn: parent
                    color: card.tint(0.9)
                    scale: Math.max(0.00001, card.hoverLevel)
                    TintedIcon {
                        anchors.centerIn: parent
                        anchors.horizontalCenterOffset: 1
                        symbol: "play.fill"
                        size: 13
                        color: "white"
                    }
                }
            }
        }
        Loader {
            objectName: "gridFavoriteStar"
            active: card.favorite
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.margins: 6
            sourceComponent: TintedIcon { symbol: "star.fill"; size: 10; color: "#FFCC00" }
        }
    }

    Column {
        id: textBlock
        anchors.top: logoArea.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        topPadding: 7
        bottomPadding: 7
        spacing: 4
        Text {
            width: parent.width
            text: card.name
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font.pixelSize: 11
            font.weight: Font.DemiBold
            color: Theme.text
        }
        // The current programme, or a dash without one.
        Text {
            width: parent.width
            text: card.hasProgram ? card.programTitle : "\u2014"
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font.pixelSize: 10
            color: card.hasProgram ? Theme.textSecondary
                                   : Qt.rgba(Theme.textSecondary.r, Theme.textSecondary.g, Theme.textSecondary.b, 0.4)
        }
        Rectangle {
            visible: card.hasProgram
            width: parent.width
            height: 2
            radius: 1
            color: Qt.rgba(Theme.textSecondary.r, Theme.textSecondary.g, Theme.textSecondary.b, 0.2)
            Rectangle {
                objectName: "gridProgressBar"
                width: parent.width * Math.min(1, Math.max(0, card.progress))
                height: 2
                radius: 1
                color: card.accentColor
            }
        }
    }
}
