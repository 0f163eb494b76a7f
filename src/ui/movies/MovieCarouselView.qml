import QtQuick
import Qt5Compat.GraphicalEffects
import Kalvane

// The carousel mode of the Movies tab: the filtered movies fanned around the
// focused one, its poster blurred behind, its details at the bottom left,
// step arrows and a control layer that hides after a while.
Item {
    id: view
    objectName: "MovieCarouselView"
    required property MainWindowModel mainModel
    required property ContentAreaModel contentArea
    property color accentColor: Theme.accent
    property real cardWidth: 180
    property real cardHeight: 270
    property int visibleItems: 9
    property int uiHideDelayMs: 4000
    // False while the main window keeps this browser hidden for another tab:
    // it then reports nothing and takes no keys, and it starts over at its
    // first item when shown again.
    property bool shown: true
    readonly property MovieBrowserModel browser: browserModel
    readonly property CarouselController controller: browserModel.carousel

    clip: true
    // A Tab stop: the arrows, Return and the Menu key work on its focused card.
    activeFocusOnTab: true

    MovieBrowserModel {
        id: browserModel
        mainModel: view.mainModel
        carousel.cardWidth: view.cardWidth
        carousel.cardHeight: view.cardHeight
        carousel.visibleItems: view.visibleItems
        carousel.uiHideDelayMs: view.uiHideDelayMs
    }

    HoverHandler {
        onHoveredChanged: view.controller.hoverChanged(hovered)
    }
    // The wheel pages only over this carousel: not over a sheet laid on it,
    // nor in another window.
    Binding { target: view.controller.scrollMonitor; property: "area"; value: view }
    // Hidden under the expanded player: the wheel is not the carousel's.
    onVisibleChanged: if (!visible) view.controller.hoverChanged(false)

    // Backdrop: the focused poster, loaded tiny and blurred over the whole area.
    Item {
        id: backdrop
        objectName: "backdrop"
        anchors.fill: parent
        visible: browserModel.backdropSource.toString().length > 0
        opacity: 0.25
        // Blurred at an eighth of the size and scaled up: the image has only
        // 32 x 48 pixels, and a blur over the whole area cost a full-size
        // pass for every focused movie, for the same picture.
        Item {
            width: parent.width / 8
            height: parent.height / 8
            scale: 8
            transformOrigin: Item.TopLeft
            Image {
                id: backdropImage
                anchors.fill: parent
                source: browserModel.backdropSource
                sourceSize: Qt.size(32, 48)
                asynchronous: true
                fillMode: Image.PreserveAspectCrop
                smooth: true
                visible: false
            }
            FastBlur {
                anchors.fill: parent
                source: backdropImage
                radius: 8
                transparentBorder: false
                visible: backdropImage.status === Image.Ready
            }
        }
        Behavior on opacity { NumberAnimation { duration: 600; easing.type: Easing.InOutQuad } }
    }

    CarouselReflection {
        anchors.centerIn: parent
        anchors.verticalCenterOffset: view.cardHeight * 0.55
        accentColor: view.accentColor
    }

    CarouselFan {
        id: cardFan
        objectName: "carouselFan"
        anchors.fill: parent
        controller: view.controller
        keyboardFocus: view.activeFocus
        onActivated: index => browserModel.play(index)
        delegate: CarouselCardSlot {
            id: slot
            required property string title
            required property url posterSource
            required property string yearText
            required property string ratingText
            required property string detailText
            required property bool detailIsGenre
            required property bool isFavorite
            objectName: "carouselCard_" + carouselIndex
            fan: cardFan
            readonly property Item card: posterCard
            MoviePosterCard {
                id: posterCard
                anchors.fill: parent
                title: slot.title
                posterSource: slot.posterSource
                yearText: slot.yearText
                ratingText: slot.ratingText
                detailText: slot.detailText
                detailIsGenre: slot.detailIsGenre
                isFavorite: slot.isFavorite
                isFocused: slot.isFocused
                showUI: view.controller.showUI
                accentColor: view.accentColor
                blur: slot.blur
                flatten: slot.opacity < 1
                restSize: Qt.size(view.cardWidth, view.cardHeight)
                posterSize: Qt.size(Math.ceil(view.cardWidth * 1.25), Math.ceil(view.cardHeight * 1.25))
                onFavoriteToggled: browserModel.toggleFavorite(slot.carouselIndex)
            }
        }
    }

    // Arrows.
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

    // Details of the focused movie.
    Rectangle {
        id: details
        objectName: "detailsPanel"
        x: 16
        y: parent.height - height - 20
        z: 210
        width: 210
        height: detailsColumn.implicitHeight + 28
        radius: 12
        color: Theme.dark ? Qt.rgba(0.12, 0.12, 0.16, 0.72) : Qt.rgba(0.97, 0.97, 0.99, 0.72)
        border.width: 1
        border.color: Theme.dark ? Qt.rgba(1, 1, 1, 0.1) : Qt.rgba(0, 0, 0, 0.1)
        opacity: browserModel.hasDetails ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 300; easing.type: Easing.InOutQuad } }

        Column {
            id: detailsColumn
            x: 14
            y: 14
            width: parent.width - 28
            spacing: 6
            Text {
                objectName: "detailsTitle"
                width: parent.width
                text: browserModel.detailsTitle
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                font.pixelSize: 15
                font.bold: true
                color: Theme.text
            }
            Row {
                spacing: 8
                visible: browserModel.detailsYear.length > 0 || browserModel.detailsRating.length > 0
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: text.length > 0
                    text: browserModel.detailsYear
                    textFormat: Text.PlainText
                    font.pixelSize: 11
                    color: Theme.textSecondary
                }
                RatingLabel {
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 3
                    symbolSize: 9
                    textSize: 11
                    text: browserModel.detailsRating
                }
            }
            Text {
                objectName: "detailsDescription"
                width: parent.width
                visible: text.length > 0
                text: view.contentArea.localMovieDescription
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 6
                elide: Text.ElideRight
                font.pixelSize: 11
                color: Theme.textSecondary
            }
        }
    }

    Text {
        objectName: "controlsHint"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 8
        visible: !view.controller.showUI
        text: Lang.revision, Lang.localized("carousel.tap_controls")
        font.pixelSize: 10
        color: Qt.rgba(Theme.textSecondary.r, Theme.textSecondary.g, Theme.textSecondary.b, 0.6)
    }

    // The keyboard moves through the cards as the arrows do; Return acts
    // on the focused card as a double click does.
    Keys.onPressed: event => {
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
            if (view.controller.count > 0)
                browserModel.play(view.controller.selectedIndex)
            event.accepted = true
            return
        }
        if ((event.key === Qt.Key_Menu || (event.key === Qt.Key_F10 && (event.modifiers & Qt.ShiftModifier)))) {
            const slot = cardFan.slotAt(view.controller.selectedIndex)
            if (slot)
                slot.card.openMenu(true)
            event.accepted = true
            return
        }
        event.accepted = view.controller.keyPressed(event.key)
    }

    // A new search text starts at its first result; other filters keep the
    // place as far as the list allows.
    property string searchSeen
    Connections {
        target: view.contentArea
        function onMovieFiltersChanged() {
            if (view.contentArea.movieSearchText === view.searchSeen)
                return
            view.searchSeen = view.contentArea.movieSearchText
            if (view.shown)
                view.controller.resetSelection()
        }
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

    Component.onCompleted: {
        view.searchSeen = view.contentArea.movieSearchText
        if (view.shown)
            view.controller.appear()
    }
    onShownChanged: view.shown ? view.controller.appear() : view.controller.disappear()
    Component.onDestruction: view.controller.disappear()
}
