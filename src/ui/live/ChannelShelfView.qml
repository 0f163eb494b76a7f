import QtQuick
import Kalvane

// The live channels as one horizontal row of large glass cards. Focus
// follows the pointer after it rests on a card, and the left and right
// keys; the focused channel is named in the header and shown behind.
FocusScope {
    id: view
    objectName: "ChannelShelfView"
    required property MainWindowModel mainModel
    required property ContentAreaModel contentArea
    property color accentColor: Theme.accent
    // False while the main window keeps this browser hidden for another tab:
    // it then reports nothing and takes no keys, and it starts over at its
    // first item when shown again.
    property bool shown: true
    readonly property alias focusModel: shelfFocus
    readonly property alias cards: cardModel
    readonly property alias row: shelfRow
    // The focused channel's header facts; re-read when the guide or the focus changes.
    property var headerInfo: ({})
    readonly property real slotWidth: 260

    focus: true
    activeFocusOnTab: true
    clip: true

    ChannelCardModel {
        id: cardModel
        contentArea: view.contentArea
        onDataChanged: view.updateHeader()
        onModelReset: view.updateHeader()
    }
    ShelfFocusModel {
        id: shelfFocus
        model: cardModel
        onFocusReported: row => view.contentArea.focusChannel(row)
        onSelected: row => view.contentArea.chooseChannel(row)
        onFocusChanged: view.updateHeader()
        onCentreRequested: (row, animated) => view.centre(row, animated)
    }
    Component.onCompleted: if (shown) shelfFocus.start()
    onShownChanged: {
        if (shown) {
            shelfRow.contentX = shelfRow.originX - shelfRow.leftMargin
            shelfFocus.start()
        } else {
            scroll.stop()
            shelfFocus.stop()
        }
    }

    function updateHeader() {
        headerInfo = shelfFocus.focusedRow >= 0 ? cardModel.headerInfo(shelfFocus.focusedRow) : ({})
    }

    function centre(row, animated) {
        if (row < 0 || row >= shelfRow.count)
            return
        scroll.stop()
        if (!animated) {
            // The first focus does not scroll.
            return
        }
        // Worked out rather than positioned there and back: that would
        // release and rebuild every card twice when the card is not built yet.
        const pitch = slotWidth + shelfRow.spacing
        const centred = shelfRow.originX + row * pitch + (slotWidth - shelfRow.width) / 2
        const first = shelfRow.originX - shelfRow.leftMargin
        const last = shelfRow.originX + shelfRow.contentWidth + shelfRow.rightMargin - shelfRow.width
        scroll.to = Math.max(first, Math.min(centred, last))
        scroll.start()
    }

    Keys.onLeftPressed: event => { event.accepted = shelfFocus.keyLeft() }
    Keys.onRightPressed: event => { event.accepted = shelfFocus.keyRight() }
    Keys.onReturnPressed: event => { event.accepted = shelfFocus.activate() }
    Keys.onEnterPressed: event => { event.accepted = shelfFocus.activate() }
    Keys.onPressed: event => {
        if ((event.key === Qt.Key_Menu || (event.key === Qt.Key_F10 && (event.modifiers & Qt.ShiftModifier))) && view.focusedCard && shelfFocus.focusedRow >= 0) {
            view.openFavoriteMenu(shelfFocus.focusedRow, view.focusedCard, true)
            event.accepted = true
        }
    }

    AmbientBackground {
        anchors.fill: parent
        channelId: shelfFocus.focusedId
        logo: view.headerInfo.logo !== undefined ? view.headerInfo.logo : ""
    }

    Component {
        id: favoriteMenu
        ChannelFavoriteMenu {}
    }
    // The menu on screen, if any.
    property ChannelFavoriteMenu openMenu: null
    // At the pointer for a right click; over the card for the Menu key.
    function openFavoriteMenu(row, item, overCard) {
        const menu = favoriteMenu.createObject(item, { favorite: cardModel.favoriteAt(row) })
        menu.toggle.connect(() => cardModel.toggleFavorite(row))
        openMenu = menu
        if (overCard)
            menu.popup(item.width / 2, item.height / 2)
        else
            menu.popup()
        return menu
    }

    // The focused card's glow and mirror: made once and moved into whichever
    // card is focused, so a step builds no effect items.
    property ShelfCard focusedCard: null
    readonly property bool effectsShown: focusedCard !== null && focusedCard.isFocused
    ShelfGlow {
        objectName: "shelfFocusGlow"
        parent: view.effectsShown ? view.focusedCard.glowHost : view
        visible: view.effectsShown
        anchors.fill: parent
        z: -1
        accentColor: view.accentColor
    }
    ShelfMirror {
        parent: view.effectsShown ? view.focusedCard : view
        visible: view.effectsShown
        width: parent.width
        height: parent.height
        y: parent.height * 0.65 + parent.height * 0.3
        z: -1
    }

    ShelfHeader {
        id: header
        anchors.left: parent.left
        anchors.right: parent.right
        y: shelfFocus.focusedRow >= 0 ? 0 : -height
        opacity: shelfFocus.focusedRow >= 0 ? 1 : 0
        visible: opacity > 0
        Behavior on y { NumberAnimation { duration: 300; easing.type: Easing.InOutQuad } }
        Behavior on opacity { NumberAnimation { duration: 300; easing.type: Easing.InOutQuad } }
        info: view.headerInfo
        accentColor: view.accentColor
        fillWidth: (p, t) => cardModel.fillWidth(p, t)
        glintOffset: (p, t) => cardModel.glintOffset(p, t)
    }

    ListView {
        id: shelfRow
        objectName: "shelfRow"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.verticalCenterOffset: header.visible ? header.height / 2 : 0
        height: 180 + 64
        orientation: ListView.Horizontal
        spacing: 16
        leftMargin: 60
        rightMargin: 60
        clip: false
        reuseItems: true
        cacheBuffer: 560
        snapMode: ListView.SnapToItem
        boundsBehavior: Flickable.StopAtBounds
        model: cardModel

        NumberAnimation {
            id: scroll
            target: shelfRow
            property: "contentX"
            duration: 400
            easing.type: Easing.OutCubic
        }

        delegate: Item {
            id: slot
            required property int index
            required property string channelId
            required property string name
            required property string logoInitials
            required property url cardLogo
            required property url previewURL
            required property bool favorite
            required property bool hasProgram
            required property string programTitle
            required property real progress
            required property bool airing
            readonly property bool focused: channelId === shelfFocus.focusedId
            objectName: "shelfSlot_" + index
            width: view.slotWidth
            height: shelfRow.height
            z: focused ? 1 : 0
            ListView.onReused: shelfCard.restartEntry()

            ShelfCard {
                id: shelfCard
                objectName: "shelfCard_" + slot.index
                anchors.centerIn: parent
                channelId: slot.channelId
                name: slot.name
                logoInitials: slot.logoInitials
                logo: slot.cardLogo
                previewURL: slot.previewURL
                favorite: slot.favorite
                hasProgram: slot.hasProgram
                programTitle: slot.programTitle
                progress: slot.progress
                airing: slot.airing
                accentColor: view.accentColor
                isFocused: slot.focused
                sharedEffects: true
                onIsFocusedChanged: if (isFocused) view.focusedCard = shelfCard
                Component.onCompleted: if (isFocused) view.focusedCard = shelfCard
                showPreview: slot.focused && shelfFocus.showPreview
                playEntry: shelfFocus.takeEntry(slot.channelId)
                trackWidthFor: (p, t) => cardModel.fillWidth(p, t)
                onSelectRequested: { view.forceActiveFocus(); shelfFocus.select(slot.index) }
                onMenuRequested: view.openFavoriteMenu(slot.index, shelfCard)
                onHoverEntered: shelfFocus.hoverEnter(slot.index)
                onHoverLeft: shelfFocus.hoverLeave(slot.index)
            }
        }
    }
}
