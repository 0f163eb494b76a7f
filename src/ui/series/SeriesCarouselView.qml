import QtQuick
import Kalvane

// The carousel layout of the Series tab: the series whose titles hold the
// search text, fanned around the focused one, with step arrows that hide
// after a while and a message when the title filter leaves nothing.
Item {
    id: view
    objectName: "SeriesCarouselView"
    required property MainWindowModel mainModel
    required property ContentAreaModel contentArea
    property color accentColor: Theme.accent
    property real cardWidth: 180
    property real cardHeight: 270
    property int visibleItems: 9
    property int uiHideDelayMs: 4000
    // The width of the caption resting on the leading edge. Where the view is
    // too narrow to centre the focused card clear of it, the cards move right.
    property real captionWidth: 0
    // The room the right arrow takes from the trailing edge. Where the
    // caption and the arrow leave too little between them for the focused
    // card, the cards are drawn smaller rather than under either (in steps,
    // so resizing the window does not ask for new posters at every pixel).
    readonly property real arrowRoom: 20 + 36 + 8
    readonly property real fitScale: captionWidth <= 0 ? 1
        : Math.max(0.6, Math.min(1, Math.floor((width - captionWidth - 12 - arrowRoom) / (cardWidth * 1.25) * 20) / 20))
    readonly property real shownCardWidth: Math.round(cardWidth * fitScale)
    readonly property real shownCardHeight: Math.round(cardHeight * fitScale)
    readonly property real fanShift: Math.max(0, (captionWidth + shownCardWidth * 1.25 / 2 + 12) * 2 - width)
    // False while the main window keeps this browser hidden for another tab:
    // it then reports nothing and takes no keys, and it starts over at its
    // first item when shown again.
    property bool shown: true
    readonly property SeriesCarouselModel browser: carouselModel
    readonly property CarouselController controller: carouselModel.carousel

    clip: true
    // A Tab stop: the arrows and Return work on its focused card.
    activeFocusOnTab: true

    SeriesCarouselModel {
        id: carouselModel
        mainModel: view.mainModel
        carousel.cardWidth: view.shownCardWidth
        carousel.cardHeight: view.shownCardHeight
        carousel.visibleItems: view.visibleItems
        carousel.uiHideDelayMs: view.uiHideDelayMs
    }

    // Every movement of the pointer over the carousel arms the wheel and
    // shows the arrows again.
    HoverHandler {
        onHoveredChanged: view.controller.hoverChanged(hovered)
        onPointChanged: if (hovered) view.controller.hoverChanged(true)
    }
    // The wheel pages only over this carousel: not over a sheet laid on it,
    // nor in another window.
    Binding { target: view.controller.scrollMonitor; property: "area"; value: view }
    // Hidden under the expanded player: the wheel is not the carousel's.
    onVisibleChanged: if (!visible) view.controller.hoverChanged(false)

    CarouselReflection {
        anchors.centerIn: parent
        anchors.horizontalCenterOffset: view.fanShift / 2
        anchors.verticalCenterOffset: view.shownCardHeight * 0.55
        accentColor: view.accentColor
    }

    CarouselFan {
        id: cardFan
        objectName: "carouselFan"
        anchors.fill: parent
        anchors.leftMargin: view.fanShift
        controller: view.controller
        keyboardFocus: view.activeFocus
        onActivated: index => carouselModel.select(index)
        delegate: CarouselCardSlot {
            id: slot
            required property string title
            required property url posterSource
            required property string yearText
            required property string ratingText
            required property string seasonsText
            objectName: "carouselCard_" + carouselIndex
            fan: cardFan
            SeriesPosterCard {
                anchors.fill: parent
                title: slot.title
                posterSource: slot.posterSource
                yearText: slot.yearText
                ratingText: slot.ratingText
                seasonsText: slot.seasonsText
                isFocused: slot.isFocused
                accentColor: view.accentColor
                blur: slot.blur
                flatten: slot.opacity < 1
                restSize: Qt.size(view.shownCardWidth, view.shownCardHeight)
                posterSize: Qt.size(Math.ceil(view.shownCardWidth * 1.25), Math.ceil(view.shownCardHeight * 1.25))
            }
        }
    }

    // The title filter left nothing of a list the search matched otherwise.
    Column {
        objectName: "noResults"
        anchors.centerIn: parent
        width: Math.min(parent.width - 40, 420)
        z: 5
        spacing: 10
        visible: carouselModel.showNoResults
        TintedIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            symbol: "magnifyingglass"
            size: 32
            color: Qt.rgba(Theme.textSecondary.r, Theme.textSecondary.g, Theme.textSecondary.b, 0.6)
        }
        Text {
            objectName: "noResultsText"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: carouselModel.noResultsText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 13
            color: Theme.textSecondary
        }
    }

    Item {
        objectName: "arrows"
        anchors.fill: parent
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        opacity: view.controller.showUI ? 1 : 0
        visible: opacity > 0
        z: 200
        Behavior on opacity { NumberAnimation { duration: view.controller.showUI ? 300 : 500; easing.type: Easing.InOutQuad } }
        CarouselArrow {
            objectName: "leftArrow"
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            visible: view.controller.hasPrevious
            direction: CarouselArrow.Direction.Left
            accent: view.accentColor
            onClicked: view.controller.movePrevious()
        }
        CarouselArrow {
            objectName: "rightArrow"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            visible: view.controller.hasNext
            direction: CarouselArrow.Direction.Right
            accent: view.accentColor
            onClicked: view.controller.moveNext()
        }
    }

    // The keyboard moves through the cards as the arrows do; Return acts
    // on the focused card as a double click does.
    Keys.onPressed: event => {
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
            if (view.controller.count > 0)
                carouselModel.select(view.controller.selectedIndex)
            event.accepted = true
            return
        }
        event.accepted = view.controller.keyPressed(event.key)
    }

    Connections {
        target: NotificationCenter
        enabled: view.shown
        function onPosted(name, payload) {
            if (name === "towerNavigateUp")
                view.controller.movePrevious()
            else if (name === "towerNavigateDown")
                view.controller.moveNext()
        }
    }

    Component.onCompleted: if (view.shown) view.controller.appear()
    onShownChanged: view.shown ? view.controller.appear() : view.controller.disappear()
    Component.onDestruction: view.controller.disappear()
}
