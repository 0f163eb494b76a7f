import QtQuick
import QtQuick.Controls
import Kalvane

// One saved server as a tile of the grid.
Item {
    id: card
    property var server: ({})
    property bool isHovered: hover.hovered
    // The keyboard on one of the card's buttons shows the actions as the pointer does.
    readonly property bool keyInside: testButton.activeFocus || editButton.activeFocus
                                      || deleteButton.activeFocus || connectButton.activeFocus
    readonly property bool showActions: isHovered || keyInside
    signal connectRequested()
    signal testRequested()
    signal editRequested()
    signal deleteRequested()

    readonly property string status: server.status || "offline"
    readonly property color statusColor: ScreenPalette.statusColor(status)
    readonly property bool connected: status === "connected"

    objectName: "serverCardGrid"
    implicitHeight: 80 + body.implicitHeight
    opacity: server.isAvailable ? 1.0 : 0.6

    HoverHandler { id: hover }

    Rectangle {
        id: surface
        anchors.fill: parent
        radius: 10
        color: ScreenPalette.hairline(Theme.dark, card.isHovered ? 0.08 : 0.04)
        border.width: 1
        border.color: card.connected ? ScreenPalette.alpha(ScreenPalette.green, 0.25)
                                     : card.isHovered ? ScreenPalette.alpha(Theme.text, 0.1) : "transparent"
        clip: true
        Behavior on color { ColorAnimation { duration: 150; easing.type: Easing.InOutQuad } }

        // Head
        Rectangle {
            id: head
            width: parent.width
            height: 80
            radius: 10
            gradient: Gradient {
                GradientStop { position: 0; color: ScreenPalette.alpha(card.statusColor, 0.10) }
                GradientStop { position: 1; color: ScreenPalette.alpha(card.statusColor, 0.03) }
            }
            Column {
                anchors.centerIn: parent
                spacing: 8
                TintedIcon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    symbol: card.server.kindSymbol || ""
                    size: 28
                    color: ScreenPalette.alpha(card.statusColor, 0.7)
                }
                Row {
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: 4
                    Rectangle {
                        width: 6; height: 6; radius: 3
                        color: card.statusColor
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Text {
                        objectName: "cardStatus"
                        text: card.server.statusText || ""
                        width: Math.min(implicitWidth, card.width - 40)
                        elide: Text.ElideRight
                        textFormat: Text.PlainText
                        color: ScreenPalette.alpha(card.statusColor, 0.85)
                        font.pixelSize: 10
                        font.weight: Font.Medium
                    }
                }
            }
            Rectangle {
                anchors.top: parent.top
                anchors.right: parent.right
                anchors.margins: 6
                width: kind.implicitWidth + 10
                height: kind.implicitHeight + 4
                radius: height / 2
                color: Theme.dark ? Qt.rgba(0, 0, 0, 0.4) : Qt.rgba(1, 1, 1, 0.75)
                Text {
                    id: kind
                    anchors.centerIn: parent
                    text: card.server.kindName || ""
                    textFormat: Text.PlainText
                    color: ScreenPalette.alpha(card.statusColor, 0.85)
                    font.pixelSize: 9
                    font.bold: true
                }
            }
            TintedIcon {
                visible: card.server.isDefault === true
                anchors.top: parent.top
                anchors.left: parent.left
                anchors.margins: 7
                symbol: "star.fill"
                size: 10
                color: ScreenPalette.yellow
            }
        }

        Column {
            id: body
            anchors.top: head.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            padding: 10
            spacing: 6

            Text {
                objectName: "cardName"
                width: body.width - 20
                text: card.server.name || ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: card.server.isAvailable ? Theme.text : Theme.textSecondary
                font.pixelSize: 13
                font.weight: Font.DemiBold
            }
            Text {
                width: body.width - 20
                text: card.server.address || ""
                textFormat: Text.PlainText
                elide: Text.ElideMiddle
                maximumLineCount: 1
                color: Theme.textSecondary
                font.pixelSize: 10
            }
            Item {
                width: 1
                height: badge.shown ? badge.implicitHeight + 2 : 0
                ExpiryBadge {
                    id: badge
                    y: 2
                    shown: card.server.badgeVisible === true
                    expiryText: card.server.badgeText || ""
                    dateLine: card.server.badgeDate || ""
                    level: card.server.badgeLevel || "ok"
                    isTrial: card.server.badgeTrial === true
                }
            }
            Text {
                visible: text.length > 0
                text: card.server.lastTestedText || ""
                textFormat: Text.PlainText
                color: ScreenPalette.alpha(Theme.textSecondary, 0.85)
                font.pixelSize: 10
            }
            Item { width: 1; height: 4 }

            Item {
                width: body.width - 20
                height: 26

                // Connect bar while the pointer is elsewhere.
                AbstractButton {
                    id: connectBar
                    objectName: "cardConnect"
                    anchors.fill: parent
                    hoverEnabled: true
                    enabled: card.server.isAvailable === true
                    visible: opacity > 0
                    opacity: card.showActions ? 0 : 1
                    Behavior on opacity { NumberAnimation { duration: 150 } }
                    // The action row's connect button is the keyboard's.
                    focusPolicy: Qt.NoFocus
                    onClicked: card.connectRequested()
                    background: Rectangle {
                        radius: 5
                        // Stronger fills in the light look keep the white label readable.
                        color: card.connected ? ScreenPalette.alpha(ScreenPalette.green, Theme.dark ? 0.3 : 0.8)
                             : card.server.isAvailable ? ScreenPalette.alpha(ScreenPalette.blue, Theme.dark ? (connectBar.hovered ? 0.45 : 0.3) : 0.85)
                             : ScreenPalette.alpha(ScreenPalette.gray, Theme.dark ? 0.2 : 0.45)
                    }
                    contentItem: Item {
                        Row {
                            anchors.centerIn: parent
                            spacing: 4
                            TintedIcon {
                                symbol: card.connected ? "checkmark" : "play.fill"
                                size: 10
                                color: Qt.rgba(1, 1, 1, 0.9)
                                anchors.verticalCenter: parent.verticalCenter
                            }
                            Text {
                                text: Lang.revision, Lang.localized(card.connected ? "card.connected" : "card.connect")
                                textFormat: Text.PlainText
                                color: Qt.rgba(1, 1, 1, 0.9)
                                font.pixelSize: 11
                                font.weight: Font.DemiBold
                                anchors.verticalCenter: parent.verticalCenter
                            }
                        }
                    }
                }

                // Action row while hovered or holding the keyboard; faded
                // out otherwise but left in the focus chain, so that Tab
                // reaches it.
                Row {
                    id: actions
                    objectName: "cardActions"
                    anchors.fill: parent
                    spacing: 4
                    opacity: card.showActions ? 1 : 0
                    Behavior on opacity { NumberAnimation { duration: 150 } }
                    CardIconButton {
                        id: testButton
                        objectName: "cardTest"
                        anchors.verticalCenter: parent.verticalCenter
                        symbol: "bolt.fill"; tint: ScreenPalette.orange
                        side: 24; symbolSize: 10; cornerRadius: 4
                        tip: Lang.revision, Lang.localized("card.test")
                        onClicked: card.testRequested()
                    }
                    CardIconButton {
                        id: editButton
                        objectName: "cardEdit"
                        anchors.verticalCenter: parent.verticalCenter
                        symbol: "pencil"; tint: ScreenPalette.yellow
                        side: 24; symbolSize: 10; cornerRadius: 4
                        tip: Lang.revision, Lang.localized("card.edit")
                        onClicked: card.editRequested()
                    }
                    CardIconButton {
                        id: deleteButton
                        objectName: "cardDelete"
                        anchors.verticalCenter: parent.verticalCenter
                        symbol: "trash"; tint: ScreenPalette.red
                        side: 24; symbolSize: 10; cornerRadius: 4
                        tip: Lang.revision, Lang.localized("card.delete")
                        onClicked: card.deleteRequested()
                    }
                    Item { width: actions.width - 3 * 24 - 4 * 4 - 26; height: 1 }
                    // Says why Connect is off on an offline card.
                    Item {
                        objectName: "cardConnectArea"
                        anchors.verticalCenter: parent.verticalCenter
                        width: 26; height: 26
                        HoverHandler { id: connectHover }
                        // The hint may carry the server's own words.
                        PlainToolTip {
                            objectName: "connectHintTip"
                            visible: connectHover.hovered && text.length > 0
                            text: card.server.connectHint || ""
                            delay: 300
                        }
                        AbstractButton {
                            id: connectButton
                            objectName: "cardConnectSmall"
                            anchors.fill: parent
                            enabled: card.server.isAvailable === true
                            onClicked: card.connectRequested()
                            FocusRing {}
                            background: Rectangle {
                                radius: 5
                                color: ScreenPalette.alpha(card.connected ? ScreenPalette.green : ScreenPalette.blue, 0.7)
                            }
                            contentItem: Item {
                                TintedIcon {
                                    anchors.centerIn: parent
                                    symbol: card.connected ? "arrow.triangle.2.circlepath" : "play.fill"
                                    size: 11
                                    color: "white"
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
