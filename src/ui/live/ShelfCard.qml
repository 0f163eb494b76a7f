import QtQuick
import Kalvane

// One glass card of the shelf: full size with the expanded content while
// focused (logo giving way to the preview, play button, name, programme),
// at 72 % with logo and name otherwise.
Item {
    id: card
    property string channelId
    property string name
    property string logoInitials: "TV"
    property url logo
    property url previewURL
    property bool favorite: false
    property bool hasProgram: false
    property string programTitle
    property real progress: 0
    property bool airing: false
    property color accentColor: Theme.accent
    property bool isFocused: false
    property bool showPreview: false
    property bool playEntry: false
    property real cardWidth: 260
    property real cardHeight: 180
    readonly property bool isHovered: hover.hovered
    property var trackWidthFor: function(progress, track) { return progress * track }

    signal selectRequested()
    signal menuRequested()
    signal hoverEntered()
    signal hoverLeft()

    function tint(alpha) { return Qt.rgba(accentColor.r, accentColor.g, accentColor.b, alpha) }

    width: cardWidth
    height: cardHeight
    z: isFocused ? 1 : 0
    scale: isFocused ? 1.0 : 0.72
    Behavior on scale { NumberAnimation { duration: 400; easing.type: Easing.OutBack; easing.overshoot: 0.8 } }

    // The entry: once per channel, rising 50 from below.
    property real entryOffset: 0
    transform: Translate { y: card.entryOffset }
    NumberAnimation on entryOffset {
        id: entry
        running: false
        from: 50
        to: 0
        duration: 500
        easing.type: Easing.OutBack
    }
    Component.onCompleted: if (playEntry) entry.start()
    // A card a view reuses for another channel: that channel's entry, if due.
    function restartEntry() {
        entry.stop()
        entryOffset = 0
        if (playEntry)
            entry.start()
    }

    // Inside a shelf the view owns one glow and one mirror and moves them into
    // the focused card; a card on its own makes its own.
    property bool sharedEffects: false
    readonly property Item glowHost: slab
    property bool fullMade: false
    Loader {
        active: card.isFocused && !card.sharedEffects
        width: card.width
        height: card.height
        y: card.height * 0.65 + card.height * 0.3
        sourceComponent: ShelfMirror {}
    }

    Item {
        id: slab
        anchors.fill: parent
        transform: Rotation {
            origin.x: slab.width / 2
            origin.y: slab.height / 2
            axis { x: 0; y: 1; z: 0 }
            angle: card.isFocused && card.isHovered ? 2 : 0
            Behavior on angle { NumberAnimation { duration: 200 } }
        }

        Loader {
            anchors.fill: parent
            active: card.isFocused && !card.sharedEffects
            sourceComponent: ShelfGlow { accentColor: card.accentColor }
        }
        Rectangle {
            id: glass
            anchors.fill: parent
            radius: card.isFocused ? 18 : 12
            color: Qt.rgba(Theme.surface.r, Theme.surface.g, Theme.surface.b, 0.55)
            Rectangle {
                anchors.fill: parent
                radius: parent.radius
                color: Qt.rgba(1, 1, 1, card.isFocused ? 0.08 : 0.04)
            }
        }

        // Both contents are kept once made and only shown or hidden, so a
        // focus step creates no items; the full one is made on first focus.
        Loader {
            anchors.fill: parent
            visible: !card.isFocused
            sourceComponent: compactContent
        }
        Loader {
            anchors.fill: parent
            active: card.isFocused || card.fullMade
            visible: card.isFocused
            sourceComponent: focusedContent
            onLoaded: card.fullMade = true
        }

        Rectangle {
            objectName: "shelfCardBorder"
            anchors.fill: parent
            radius: glass.radius
            color: "transparent"
            border.width: card.isFocused ? 1.5 : 0.5
            border.color: card.isFocused ? card.tint(0.7) : Qt.rgba(1, 1, 1, 0.12)
        }
    }

    HoverHandler {
        id: hover
        onHoveredChanged: hovered ? card.hoverEntered() : card.hoverLeft()
    }
    TapHandler { onTapped: card.selectRequested() }
    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: card.menuRequested()
    }

    Component {
        id: compactContent
        Column {
            spacing: 6
            Item { width: 1; height: (parent.height - 40 - 6 * 3 - compactName.implicitHeight) / 2 }
            LogoTile {
                anchors.horizontalCenter: parent.horizontalCenter
                size: 40
                url: card.logo
                initials: card.logoInitials
                accentColor: card.accentColor
            }
            Item {
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(compactName.implicitWidth + 12, card.width - 12)
                height: compactName.implicitHeight
                Text {
                    id: compactName
                    anchors.fill: parent
                    anchors.leftMargin: 6
                    anchors.rightMargin: 6
                    horizontalAlignment: Text.AlignHCenter
                    text: card.name
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pixelSize: 9
                    font.weight: Font.Medium
                    color: Qt.rgba(1, 1, 1, 0.7)
                }
                // Icons are effect items: made only where they show.
                Loader {
                    active: card.favorite
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.rightMargin: -2
                    anchors.topMargin: -2
                    sourceComponent: TintedIcon { symbol: "star.fill"; size: 7; color: "#FFCC00" }
                }
            }
        }
    }

    Component {
        id: focusedContent
        Item {
            objectName: "shelfFocusedContent"
            // Top row: media tile, play button.
            Item {
                id: media
                objectName: "shelfMediaTile"
                x: 14
                y: 14
                width: 64
                height: 64
                clip: true
                LogoTile {
                    anchors.fill: parent
                    size: 64
                    // Kept while the card is compact: fetch only when shown.
                    url: card.isFocused ? card.logo : ""
                    initials: card.logoInitials
                    accentColor: card.accentColor
                    opacity: card.showPreview ? 0 : 1
                    Behavior on opacity { NumberAnimation { duration: 350; easing.type: Easing.InOutQuad } }
                }
                Loader {
                    id: previewLoader
                    objectName: "previewLoader"
                    anchors.fill: parent
                    active: card.isFocused && card.previewURL.toString().length > 0
                    opacity: card.showPreview ? 1 : 0
                    scale: card.showPreview ? 1.03 : 1.0
                    Behavior on opacity { NumberAnimation { duration: 350; easing.type: Easing.InOutQuad } }
                    Behavior on scale { NumberAnimation { duration: 350; easing.type: Easing.InOutQuad } }
                    sourceComponent: PreviewVideoView { url: card.previewURL }
                }
            }
            Rectangle {
                objectName: "shelfPlayButton"
                x: parent.width - 14 - width
                y: 14
                width: 40
                height: 40
                radius: 20
                color: card.accentColor
                TintedIcon {
                    anchors.centerIn: parent
                    anchors.horizontalCenterOffset: 1
                    symbol: "play.fill"
                    size: 14
                    color: "white"
                }
                TapHandler { onTapped: card.selectRequested() }
            }
            // Name row.
            Row {
                x: 14
                y: media.y + media.height + 8
                width: parent.width - 28
                spacing: 6
                Text {
                    width: Math.min(implicitWidth, parent.width - (card.favorite ? 15 : 0))
                    text: card.name
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pixelSize: 13
                    font.bold: true
                    color: "white"
                }
                Loader {
                    active: card.favorite
                    visible: active
                    anchors.verticalCenter: parent.verticalCenter
                    sourceComponent: TintedIcon { symbol: "star.fill"; size: 9; color: "#FFCC00" }
                }
            }
            // Programme strip on a darkening gradient.
            Rectangle {
                visible: card.hasProgram
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: strip.implicitHeight + 28
                radius: glass.radius
                gradient: Gradient {
                    GradientStop { position: 0; color: "transparent" }
                    GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.5) }
                }
                Column {
                    id: strip
                    anchors.fill: parent
                    anchors.margins: 14
                    spacing: 5
                    Row {
                        spacing: 5
                        width: parent.width
                        LiveBadge {
                            visible: card.airing
                            anchors.verticalCenter: parent.verticalCenter
                            fontSize: 7
                            hPadding: 4
                            radius: 2
                        }
                        Text {
                            width: parent.width - (card.airing ? 40 : 0)
                            text: card.programTitle
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            font.pixelSize: 11
                            font.weight: Font.DemiBold
                            color: card.accentColor
                        }
                    }
                    Item {
                        id: track
                        width: parent.width
                        height: 2
                        Rectangle { anchors.fill: parent; radius: 1; color: Qt.rgba(1, 1, 1, 0.12) }
                        Rectangle {
                            objectName: "shelfCardProgress"
                            width: card.trackWidthFor(card.progress, track.width)
                            height: 2
                            radius: 1
                            color: card.accentColor
                        }
                    }
                }
            }
        }
    }
}
