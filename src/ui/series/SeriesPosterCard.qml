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
    // The largest size the card is drawn at: the poster is decoded once.
    property size posterSize: Qt.size(225, 338)

    // 0 unfocused .. 1 focused, sprung like the carousel's moves.
    property real focusAmount: isFocused ? 1 : 0
    Behavior on focusAmount { NumberAnimation { duration: 450; easing.type: Easing.OutCubic } }
    // The episodes label takes the bottom 30 points of the focused card.
    readonly property real labelSpace: 30 * focusAmount

    RectangularGlow {
        anchors.fill: body
        anchors.topMargin: card.isFocused ? 10 : 3
        anchors.bottomMargin: card.isFocused ? -10 : -3
        glowRadius: card.isFocused ? 25 : 6
        spread: 0.1
        cornerRadius: 12 + glowRadius
        color: card.isFocused ? Qt.rgba(card.accentColor.r, card.accentColor.g, card.accentColor.b, 0.4)
                              : Qt.rgba(0, 0, 0, 0.3)
    }

    Item {
        id: body
        width: parent.width
        height: parent.height - card.labelSpace
        layer.enabled: true
        layer.effect: OpacityMask {
            maskSource: Rectangle { width: body.width; height: body.height; radius: 12 }
        }

        Image {
            id: poster
            objectName: "poster"
            anchors.fill: parent
            source: card.posterSource
            asynchronous: true
            fillMode: Image.PreserveAspectCrop
            sourceSize: Qt.size(card.posterSize.width * Screen.devicePixelRatio, card.posterSize.height * Screen.devicePixelRatio)
            visible: status === Image.Ready
        }
        readonly property bool failed: card.posterSource.toString().length === 0 || poster.status === Image.Error
        // The spinner and the placeholder are built only while they show
        // (the spinner at idle: a poster from the cache comes first).
        Loader {
            objectName: "posterLoading"
            anchors.fill: parent
            visible: !body.failed && poster.status !== Image.Ready
            active: visible
            asynchronous: true
            sourceComponent: Item {
                Rectangle { anchors.fill: parent; color: Qt.rgba(0, 0, 0, 0.3) }
                BusyIndicator { anchors.centerIn: parent; scale: 0.6; running: true }
            }
        }
        Loader {
            objectName: "placeholder"
            anchors.fill: parent
            visible: body.failed
            active: visible
            sourceComponent: PosterPlaceholder {
                symbol: "play.tv"
                title: card.title
                accentColor: card.accentColor
            }
        }
        // The focused card's accent glow.
        Rectangle {
            objectName: "glow"
            anchors.fill: parent
            visible: card.focusAmount > 0
            opacity: card.focusAmount
            color: Qt.rgba(card.accentColor.r, card.accentColor.g, card.accentColor.b, 0.18)
        }
        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                GradientStop { position: 0.5; color: "transparent" }
                GradientStop { position: 1.0; color: Qt.rgba(0, 0, 0, 0.85) }
            }
        }
        Column {
            objectName: "info"
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 8 }
            spacing: 3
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
        width: parent.width
        height: body.height
        radius: 12
        color: "transparent"
        border.width: card.isFocused ? 2 : 0.5
        border.color: card.isFocused ? Qt.rgba(card.accentColor.r, card.accentColor.g, card.accentColor.b, 0.7)
                                     : Qt.rgba(1, 1, 1, 0.08)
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
