import QtQuick
import QtQuick.Controls
import Qt5Compat.GraphicalEffects
import Kalvane

// One card of the movie grid, and with its badge, placeholder symbol and
// favourite menu set otherwise of the series grid. Stateless: the grid says
// whether it is hovered.
Item {
    id: card
    property string title
    property url posterSource
    property string yearText
    property string ratingText
    property string genreLine
    property string badge: "HD"        // empty: no badge
    property color badgeColor: badge === "4K" ? Qt.rgba(0, 0.48, 1, 0.8) : Qt.rgba(0, 0, 0, 0.6)
    property string placeholderSymbol: "film"
    property bool canFavorite: true
    property bool isFavorite: false
    property bool isHovered: false
    property color accentColor: Theme.accent
    property real cardWidth: 160
    property real cardHeight: 240
    signal favoriteToggled()

    width: cardWidth
    height: cardHeight
    z: isHovered ? 10 : 0
    scale: isHovered ? 1.08 : 1.0
    transform: Translate { y: card.isHovered ? -6 : 0; Behavior on y { NumberAnimation { duration: 250; easing.type: Easing.OutBack } } }
    Behavior on scale { NumberAnimation { duration: 250; easing.type: Easing.OutBack } }

    RectangularGlow {
        anchors.fill: body
        anchors.topMargin: card.isHovered ? 8 : 3
        anchors.bottomMargin: card.isHovered ? -8 : -3
        glowRadius: card.isHovered ? 20 : 6
        spread: 0.1
        cornerRadius: 10 + glowRadius
        color: card.isHovered ? Qt.rgba(card.accentColor.r, card.accentColor.g, card.accentColor.b, 0.4)
                              : Qt.rgba(0, 0, 0, 0.3)
    }

    Item {
        id: body
        anchors.fill: parent
        layer.enabled: true
        layer.effect: OpacityMask {
            maskSource: Rectangle { width: body.width; height: body.height; radius: 10 }
        }

        Image {
            id: poster
            objectName: "poster"
            anchors.fill: parent
            source: card.posterSource
            asynchronous: true
            fillMode: Image.PreserveAspectCrop
            sourceSize: Qt.size(card.cardWidth * Screen.devicePixelRatio, card.cardHeight * Screen.devicePixelRatio)
            visible: status === Image.Ready
        }
        // No address (or one that is not http/https) can never load: the
        // placeholder shows at once instead of a shimmer that never ends.
        readonly property bool failed: card.posterSource.toString().length === 0 || poster.status === Image.Error
        // The placeholder, the shimmer, the play mark and the star are built
        // only while they show.
        Loader {
            objectName: "placeholder"
            anchors.fill: parent
            visible: body.failed
            active: visible
            sourceComponent: PosterPlaceholder {
                symbol: card.placeholderSymbol
                title: card.title
                accentColor: card.accentColor
                accentOpacity: 0.25
                symbolSize: 24
                titleSize: 10
                spacing: 6
                titleOpacity: 0.4
            }
        }
        Loader {
            objectName: "shimmer"
            anchors.fill: parent
            visible: !body.failed && poster.status !== Image.Ready
            active: visible
            sourceComponent: ShimmerView {}
        }
        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                GradientStop { position: 0.0; color: "transparent" }
                GradientStop { position: 0.5; color: "transparent" }
                GradientStop { position: 1.0; color: Qt.rgba(0, 0, 0, card.isHovered ? 0.95 : 0.6) }
            }
        }
        Column {
            objectName: "info"
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom
                      leftMargin: 8; rightMargin: 8; bottomMargin: 8 }
            spacing: 4
            Text {
                objectName: "cardTitle"
                width: parent.width
                text: card.title
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                font.pixelSize: card.isHovered ? 12 : 11
                font.bold: true
                color: "white"
                style: Text.Raised
                styleColor: Qt.rgba(0, 0, 0, 0.5)
            }
            Row {
                spacing: 6
                visible: card.isHovered
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: text.length > 0
                    text: card.yearText
                    textFormat: Text.PlainText
                    font.pixelSize: 10
                    color: Qt.rgba(1, 1, 1, 0.7)
                }
                RatingLabel {
                    anchors.verticalCenter: parent.verticalCenter
                    text: card.ratingText
                }
            }
            Text {
                objectName: "genreLine"
                width: parent.width
                visible: card.isHovered && text.length > 0
                text: card.genreLine
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: 9
                color: Qt.rgba(card.accentColor.r, card.accentColor.g, card.accentColor.b, 0.9)
            }
            Loader {
                objectName: "playMark"
                width: parent.width
                height: 34
                visible: card.isHovered
                active: visible
                sourceComponent: Item {
                    Rectangle {
                        width: 32
                        height: 32
                        radius: 16
                        anchors.centerIn: parent
                        color: card.accentColor
                        TintedIcon {
                            anchors.centerIn: parent
                            anchors.horizontalCenterOffset: 1
                            symbol: "play.fill"
                            size: 11
                            color: "white"
                        }
                    }
                }
            }
        }
        Rectangle {
            objectName: "badge"
            anchors { top: parent.top; right: parent.right; margins: 6 }
            visible: opacity > 0 && card.badge.length > 0
            opacity: card.isHovered ? 1 : 0
            scale: card.isHovered ? 1 : 0.8
            Behavior on opacity { NumberAnimation { duration: 200 } }
            Behavior on scale { NumberAnimation { duration: 200 } }
            width: badgeText.implicitWidth + 10
            height: badgeText.implicitHeight + 4
            radius: 3
            color: card.badgeColor
            border.width: 0.5
            border.color: Qt.rgba(1, 1, 1, 0.4)
            Text {
                id: badgeText
                objectName: "badgeText"
                anchors.centerIn: parent
                text: card.badge
                textFormat: Text.PlainText
                font.pixelSize: 8
                font.weight: Font.Black
                color: "white"
            }
        }
        Loader {
            objectName: "favoriteStar"
            anchors { top: parent.top; left: parent.left; margins: 6 }
            visible: card.isFavorite
            active: visible
            sourceComponent: TintedIcon {
                symbol: "star.fill"
                size: 11
                color: "#FFD60A"
            }
        }
    }

    Rectangle {
        anchors.fill: parent
        radius: 10
        color: "transparent"
        border.width: card.isHovered ? 1.5 : 0.5
        border.color: card.isHovered ? Qt.rgba(card.accentColor.r, card.accentColor.g, card.accentColor.b, 0.8)
                                     : Qt.rgba(1, 1, 1, 0.08)
    }

    TapHandler {
        acceptedButtons: Qt.RightButton
        enabled: card.canFavorite
        onTapped: card.openMenu()
    }
    // Built on the first right click: a menu in every card made the grid's
    // first screen and the carousel slow to build.
    property Menu menu: null
    // At the pointer for a right click; over the card for the Menu key.
    function openMenu(overCard) {
        if (!menu)
            menu = favoriteMenu.createObject(card)
        if (overCard)
            menu.popup(card.width / 2, card.height / 2)
        else
            menu.popup()
    }
    Component {
        id: favoriteMenu
        Menu {
            id: cardMenu
            objectName: "favoriteMenu"
            // The entry the keyboard is on stands out from the menu (the shared
            // palette's light shade is nearly the menu's own colour).
            palette.light: Theme.accent
            palette.highlightedText: "white"
            // Closed, it gives the keyboard back to the view that opened it.
            FocusReturn { popup: cardMenu }
            MenuItem {
                objectName: "favoriteMenuItem"
                text: Lang.revision, Lang.localized(card.isFavorite ? "favorites.remove" : "favorites.add")
                icon.source: Icons.url(card.isFavorite ? "star.slash" : "star")
                onTriggered: card.favoriteToggled()
            }
        }
    }
}
