import QtQuick
import QtQuick.Controls
import Qt5Compat.GraphicalEffects
import Kalvane

// One poster of the movie carousel. Stateless: the carousel sizes and places
// it and says whether it is focused and whether the controls show.
Item {
    id: card
    property string title
    property url posterSource       // empty: the placeholder at once
    property string yearText
    property string ratingText
    property string detailText      // fetched genres, else the category
    property bool detailIsGenre: false
    property bool isFavorite: false
    property bool isFocused: false
    property bool showUI: true
    property color accentColor: Theme.accent
    // The sizes the card rests at, unfocused and focused: the poster is made
    // once at each, not again while the card grows and shrinks.
    property size restSize: Qt.size(180, 270)
    property size posterSize: Qt.size(225, 338)
    // Far cards are drawn blurred (their poster made blurred once).
    property real blur: 0
    readonly property bool blurred: blur > 0
    // Drawn faded: the face is flattened before it fades.
    property bool flatten: false
    signal favoriteToggled()

    readonly property color borderColor: isFocused ? Qt.rgba(accentColor.r, accentColor.g, accentColor.b, 0.7)
                                                   : (Theme.dark ? Qt.rgba(1, 1, 1, 0.1) : Qt.rgba(0, 0, 0, 0.1))
    // 0 unfocused .. 1 focused, sprung like the carousel's moves.
    property real focusAmount: isFocused ? 1 : 0
    Behavior on focusAmount { NumberAnimation { duration: 450; easing.type: Easing.OutCubic } }
    property real uiAmount: showUI ? 1 : 0
    Behavior on uiAmount { NumberAnimation { duration: 400; easing.type: Easing.InOutQuad } }

    // Far cards have no shadow: it would only show beside the card, and
    // their blur kept it inside.
    RectangularGlow {
        visible: !card.blurred
        anchors.fill: face
        anchors.topMargin: card.isFocused ? 10 : 3
        anchors.bottomMargin: card.isFocused ? -10 : -3
        glowRadius: card.isFocused ? 25 : 6
        spread: 0.1
        cornerRadius: 12 + glowRadius
        color: card.isFocused ? Qt.rgba(card.accentColor.r, card.accentColor.g, card.accentColor.b, 0.4)
                              : Qt.rgba(0, 0, 0, 0.3)
    }

    // The face of the card: poster, texts and border. A faded card draws
    // it flattened first, so it fades as one picture (the texts and the
    // darkening over the poster do not let the background through).
    Item {
        id: face
        anchors.fill: parent
        layer.enabled: card.flatten
        layer.smooth: true

        Item {
            id: body
            anchors.fill: parent

            Rectangle {
                objectName: "glow"
                anchors.fill: parent
                radius: 12
                visible: card.focusAmount > 0
                opacity: card.focusAmount
                color: Qt.rgba(card.accentColor.r, card.accentColor.g, card.accentColor.b, 0.18)
            }

            RoundedPoster {
                id: poster
                anchors.fill: parent
                source: card.posterSource
                restSize: card.restSize
                focusedSize: card.posterSize
                focusAmount: card.focusAmount
                blur: card.blur
            }
            // The spinner, the placeholder and the star are built only while
            // they show (the spinner at idle: a poster from the cache comes first).
            Loader {
                objectName: "posterLoading"
                anchors.fill: parent
                visible: poster.loading
                active: visible
                asynchronous: true
                sourceComponent: Item {
                    Rectangle { anchors.fill: parent; radius: 12; color: Qt.rgba(0, 0, 0, 0.3) }
                    BusyIndicator { anchors.centerIn: parent; scale: 0.6; running: true }
                }
            }
            Loader {
                objectName: "placeholder"
                anchors.fill: parent
                visible: poster.failed
                active: visible
                sourceComponent: PosterPlaceholder {
                    radius: 12
                    blurred: card.blurred
                    title: card.title
                    accentColor: card.accentColor
                }
            }
            // Sheen (nothing to draw while unfocused).
            Rectangle {
                anchors.fill: parent
                visible: card.focusAmount > 0
                radius: 12
                gradient: Gradient {
                    GradientStop { position: 0.0; color: Qt.rgba(1, 1, 1, 0.12 * card.focusAmount) }
                    GradientStop { position: 0.5; color: Qt.rgba(1, 1, 1, 0) }
                }
            }
            // Bottom gradient.
            Rectangle {
                anchors.fill: parent
                radius: 12
                gradient: Gradient {
                    GradientStop { position: 0.0; color: "transparent" }
                    GradientStop { position: 0.5; color: "transparent" }
                    GradientStop { position: 1.0; color: Qt.rgba(0, 0, 0, 0.3 + 0.65 * card.uiAmount) }
                }
            }
            // Information block.
            Column {
                objectName: "info"
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom
                          leftMargin: 8; rightMargin: 8; bottomMargin: 8 }
                spacing: 3
                opacity: card.uiAmount * (card.blurred ? 0.4 : 1)
                visible: opacity > 0

                Row {
                    width: parent.width
                    spacing: 5
                    Text {
                        objectName: "cardTitle"
                        width: Math.min(implicitWidth, parent.width - (favStar.visible ? favStar.width + 5 : 0))
                        anchors.verticalCenter: parent.verticalCenter
                        text: card.title
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        font.pixelSize: card.isFocused ? 13 : 11
                        font.bold: true
                        color: "white"
                        style: Text.Raised
                        styleColor: Qt.rgba(0, 0, 0, 0.5)
                    }
                    Loader {
                        id: favStar
                        objectName: "favoriteStar"
                        anchors.verticalCenter: parent.verticalCenter
                        visible: card.isFavorite
                        active: visible
                        sourceComponent: TintedIcon {
                            symbol: "star.fill"
                            size: card.isFocused ? 10 : 8
                            color: "#FFD60A"
                        }
                    }
                }
                Row {
                    width: parent.width
                    spacing: 6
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
                    Text {
                        objectName: "detailText"
                        anchors.verticalCenter: parent.verticalCenter
                        visible: text.length > 0
                        text: card.detailText
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.pixelSize: 9
                        color: card.detailIsGenre ? Qt.rgba(card.accentColor.r, card.accentColor.g, card.accentColor.b, 0.85)
                                                  : Qt.rgba(1, 1, 1, 0.35)
                    }
                }
            }
        }

        Rectangle {
            objectName: "border"
            anchors.fill: parent
            visible: !card.blurred
            radius: 12
            color: "transparent"
            border.width: card.isFocused ? 2 : 0.5
            border.color: card.borderColor
        }
    }

    TapHandler {
        acceptedButtons: Qt.RightButton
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
