import QtQuick
import QtQuick.Controls
import Qt5Compat.GraphicalEffects
import Kalvane

// One poster of the series carousel. Stateless: the carousel sizes and
// places it and says whether it is focused. The focused card shows the
// episodes label under its poster.
Item {
    id: card
    property string title
    property url posterSource       // empty: the placeholder at once
    property string yearText
    property string ratingText
    property string seasonsText     // empty: no seasons fact
    property bool isFocused: false
    property color accentColor: Theme.accent
    // The sizes the card rests at, unfocused and focused: the poster is made
    // once at each (the focused one above the episodes label).
    property size restSize: Qt.size(180, 270)
    property size posterSize: Qt.size(225, 338)
    // Far cards are drawn blurred (their poster made blurred once).
    property real blur: 0
    readonly property bool blurred: blur > 0
    // Drawn faded: the face is flattened before it fades.
    property bool flatten: false

    // 0 unfocused .. 1 focused, sprung like the carousel's moves.
    property real focusAmount: isFocused ? 1 : 0
    Behavior on focusAmount { NumberAnimation { duration: 450; easing.type: Easing.OutCubic } }
    // The episodes label takes the bottom 30 points of the focused card.
    readonly property real labelSpace: 30 * focusAmount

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
        width: parent.width
        height: parent.height - card.labelSpace
        layer.enabled: card.flatten
        layer.smooth: true

        Item {
            id: body
            anchors.fill: parent

            RoundedPoster {
                id: poster
                anchors.fill: parent
                source: card.posterSource
                restSize: card.restSize
                focusedSize: Qt.size(card.posterSize.width, card.posterSize.height - 30)
                focusAmount: card.focusAmount
                blur: card.blur
            }
            readonly property bool failed: poster.failed
            // The spinner and the placeholder are built only while they show
            // (the spinner at idle: a poster from the cache comes first).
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
                visible: body.failed
                active: visible
                sourceComponent: PosterPlaceholder {
                    radius: 12
                    blurred: card.blurred
                    symbol: "play.tv"
                    title: card.title
                    accentColor: card.accentColor
                }
            }
            // The focused card's accent glow.
            Rectangle {
                objectName: "glow"
                anchors.fill: parent
                radius: 12
                visible: card.focusAmount > 0
                opacity: card.focusAmount
                color: Qt.rgba(card.accentColor.r, card.accentColor.g, card.accentColor.b, 0.18)
            }
            Rectangle {
                anchors.fill: parent
                radius: 12
                gradient: Gradient {
                    GradientStop { position: 0.5; color: "transparent" }
                    GradientStop { position: 1.0; color: Qt.rgba(0, 0, 0, 0.85) }
                }
            }
            Column {
                objectName: "info"
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 8 }
                spacing: 3
                opacity: card.blurred ? 0.4 : 1
                Text {
                    objectName: "cardTitle"
                    width: parent.width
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
                Row {
                    objectName: "facts"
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
                    Rectangle {
                        objectName: "seasonsFact"
                        anchors.verticalCenter: parent.verticalCenter
                        visible: card.seasonsText.length > 0
                        width: seasonsLabel.implicitWidth + 10
                        height: seasonsLabel.implicitHeight + 4
                        radius: height / 2
                        color: Qt.rgba(card.accentColor.r, card.accentColor.g, card.accentColor.b, 0.2)
                        Text {
                            id: seasonsLabel
                            anchors.centerIn: parent
                            text: card.seasonsText
                            textFormat: Text.PlainText
                            font.pixelSize: 9
                            color: Qt.rgba(card.accentColor.r, card.accentColor.g, card.accentColor.b, 0.9)
                        }
                    }
                }
            }
        }

        Rectangle {
            objectName: "border"
            visible: !card.blurred
            width: parent.width
            height: body.height
            radius: 12
            color: "transparent"
            border.width: card.isFocused ? 2 : 0.5
            border.color: card.isFocused ? Qt.rgba(card.accentColor.r, card.accentColor.g, card.accentColor.b, 0.7)
                                         : Qt.rgba(1, 1, 1, 0.08)
        }
    }

    // A label, not a button: a click on it is a click on the card. Built
    // for the focused card only.
    Loader {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        active: card.focusAmount > 0.01
        sourceComponent: Rectangle {
            objectName: "episodesLabel"
            opacity: card.focusAmount
            width: labelRow.implicitWidth + 32
            height: labelRow.implicitHeight + 10
            radius: height / 2
            color: card.accentColor
            Row {
                id: labelRow
                anchors.centerIn: parent
                spacing: 6
                TintedIcon { anchors.verticalCenter: parent.verticalCenter; symbol: "play.fill"; size: 10; color: "white" }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: Lang.revision, Lang.localized("series.episodes_button")
                    textFormat: Text.PlainText
                    font.pixelSize: 10
                    font.bold: true
                    color: "white"
                }
            }
        }
    }
}
