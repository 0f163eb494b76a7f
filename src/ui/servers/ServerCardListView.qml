import QtQuick
import QtQuick.Controls
import Kalvane

// One saved server as a full-width row.
Rectangle {
    id: card
    // One row of ServerCardModel.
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

    objectName: "serverCardList"
    implicitHeight: Math.max(56, content.implicitHeight + 20)
    radius: 8
    color: ScreenPalette.hairline(Theme.dark, isHovered ? 0.08 : 0.04)
    border.width: 1
    border.color: connected ? ScreenPalette.alpha(ScreenPalette.green, 0.25)
                            : isHovered ? ScreenPalette.alpha(Theme.text, 0.1) : "transparent"
    opacity: server.isAvailable ? 1.0 : 0.6
    Behavior on color { ColorAnimation { duration: 150; easing.type: Easing.InOutQuad } }

    HoverHandler { id: hover }

    Row {
        id: content
        anchors.left: parent.left
        anchors.leftMargin: 14
        anchors.verticalCenter: parent.verticalCenter
        spacing: 14

        Rectangle {
            width: 10; height: 10; radius: 5
            anchors.verticalCenter: parent.verticalCenter
            color: card.statusColor
            Rectangle {
                anchors.centerIn: parent
                width: 16; height: 16; radius: 8
                color: ScreenPalette.alpha(card.statusColor, 0.25)
                z: -1
            }
        }

        Column {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 3
            width: card.width - 14 - 10 - 14 - trailing.width - 14 - 8

            Row {
                spacing: 6
                Text {
                    objectName: "cardName"
                    text: card.server.name || ""
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    width: Math.min(implicitWidth, parent.parent.width - 160)
                    color: card.server.isAvailable ? Theme.text : Theme.textSecondary
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                    anchors.verticalCenter: parent.verticalCenter
                }
                TintedIcon {
                    visible: card.server.isDefault === true
                    symbol: "star.fill"
                    size: 10
                    color: ScreenPalette.yellow
                    anchors.verticalCenter: parent.verticalCenter
                }
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: kind.implicitWidth + 10
                    height: kind.implicitHeight + 3
                    radius: height / 2
                    color: ScreenPalette.alpha(card.statusColor, 0.12)
                    Text {
                        id: kind
                        anchors.centerIn: parent
                        text: card.server.kindName || ""
                        textFormat: Text.PlainText
                        color: ScreenPalette.alpha(card.statusColor, 0.85)
                        font.pixelSize: 10
                        font.weight: Font.DemiBold
                    }
                }
            }

            Row {
                spacing: 5
                width: parent.width
                Text {
                    objectName: "cardAddress"
                    text: card.server.address || ""
                    textFormat: Text.PlainText
                    elide: Text.ElideMiddle
                    maximumLineCount: 1
                    width: Math.min(implicitWidth, parent.width - statusSegment.width - testedSegment.width - 20)
                    color: Theme.textSecondary
                    font.pixelSize: 12
                }
                Row {
                    id: statusSegment
                    spacing: 5
                    visible: card.status !== "available"
                    Text { text: "•"; textFormat: Text.PlainText; color: ScreenPalette.alpha(card.statusColor, 0.4); font.pixelSize: 12 }
                    Text {
                        objectName: "cardStatus"
                        text: card.server.statusText || ""
                        textFormat: Text.PlainText
                        color: ScreenPalette.alpha(card.statusColor, 0.75)
                        font.pixelSize: 11
                        font.weight: Font.Medium
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
                Row {
                    id: testedSegment
                    spacing: 5
                    visible: (card.server.lastTestedText || "").length > 0
                    Text { text: "•"; textFormat: Text.PlainText; color: ScreenPalette.alpha(Theme.textSecondary, 0.5); font.pixelSize: 12 }
                    Text {
                        text: card.server.lastTestedText || ""
                        textFormat: Text.PlainText
                        color: ScreenPalette.alpha(Theme.textSecondary, 0.85)
                        font.pixelSize: 11
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
            }
        }
    }

    Row {
        id: trailing
        anchors.right: parent.right
        anchors.rightMargin: 14
        anchors.verticalCenter: parent.verticalCenter
        // Gaps are the items' own, so that the hidden actions take no room.
        spacing: 0

        ExpiryBadge {
            id: expiry
            anchors.verticalCenter: parent.verticalCenter
            shown: card.server.badgeVisible === true
            expiryText: card.server.badgeText || ""
            dateLine: card.server.badgeDate || ""
            level: card.server.badgeLevel || "ok"
            isTrial: card.server.badgeTrial === true
        }

        Item { width: 10; height: 1; visible: expiry.visible }

        // Hidden actions stay in the focus chain (faded out, no room taken)
        // so that Tab reaches them.
        Item {
            anchors.verticalCenter: parent.verticalCenter
            width: actions.opacity > 0 ? actions.width + 10 : 0
            height: actions.height
            Row {
                id: actions
                objectName: "cardActions"
                spacing: 3
                opacity: card.showActions ? 1 : 0
                scale: card.showActions ? 1 : 0.9
                transformOrigin: Item.Right
                Behavior on opacity { NumberAnimation { duration: 150; easing.type: Easing.InOutQuad } }
                Behavior on scale { NumberAnimation { duration: 150; easing.type: Easing.InOutQuad } }
                CardIconButton {
                    id: testButton
                    objectName: "cardTest"
                    symbol: "bolt.fill"; tint: ScreenPalette.orange
                    tip: Lang.revision, Lang.localized("card.test")
                    onClicked: card.testRequested()
                }
                CardIconButton {
                    id: editButton
                    objectName: "cardEdit"
                    symbol: "pencil"; tint: ScreenPalette.yellow
                    tip: Lang.revision, Lang.localized("card.edit")
                    onClicked: card.editRequested()
                }
                CardIconButton {
                    id: deleteButton
                    objectName: "cardDelete"
                    symbol: "trash"; tint: ScreenPalette.red
                    tip: Lang.revision, Lang.localized("card.delete")
                    onClicked: card.deleteRequested()
                }
            }
        }

        // Says why Connect is off on an offline card.
        Item {
            objectName: "cardConnectArea"
            anchors.verticalCenter: parent.verticalCenter
            width: connectButton.implicitWidth
            height: connectButton.implicitHeight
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
            objectName: "cardConnect"
            anchors.fill: parent
            enabled: card.server.isAvailable === true
            hoverEnabled: true
            implicitWidth: connectRow.implicitWidth + 24
            implicitHeight: connectRow.implicitHeight + 12
            onClicked: card.connectRequested()
            FocusRing {}
            background: Rectangle {
                radius: 6
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop {
                        position: 0
                        color: card.connected ? ScreenPalette.alpha(ScreenPalette.green, 0.7)
                             : card.server.isAvailable ? ScreenPalette.alpha(ScreenPalette.blue, connectButton.hovered ? 0.95 : 0.8)
                             : ScreenPalette.alpha(ScreenPalette.gray, 0.3)
                    }
                    GradientStop {
                        position: 1
                        color: card.connected ? ScreenPalette.alpha(ScreenPalette.green, 0.5)
                             : card.server.isAvailable ? ScreenPalette.alpha(ScreenPalette.blue, connectButton.hovered ? 0.75 : 0.6)
                             : ScreenPalette.alpha(ScreenPalette.gray, 0.2)
                    }
                }
            }
            contentItem: Item {
                Row {
                    id: connectRow
                    anchors.centerIn: parent
                    spacing: 5
                    TintedIcon {
                        symbol: card.connected ? "arrow.triangle.2.circlepath" : "play.fill"
                        size: 10; color: "white"
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Text {
                        text: Lang.revision, Lang.localized(card.connected ? "card.reconnect" : "card.connect")
                        textFormat: Text.PlainText
                        color: "white"
                        font.pixelSize: 12
                        font.weight: Font.DemiBold
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
            }
        }
        }
    }
}
