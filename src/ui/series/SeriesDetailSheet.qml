import QtQuick
import QtQuick.Controls
import Qt5Compat.GraphicalEffects
import Kalvane

// The series sheet: header, season tabs, episode cards and the next-episode offer.
// It stays built between openings; each opening has a model of its own,
// made when the series is set and destroyed when it is cleared.
Item {
    id: sheet
    // The series to show, by its id in the published list; empty while closed.
    property string seriesId
    property SeriesSheetModel opening: null
    // An empty model stands in while no series is shown.
    readonly property SeriesSheetModel model: opening ? opening : idleModel
    signal closeRequested()
    readonly property color accent: Qt.rgba(0.8, 0.4, 1.0, 1)
    readonly property color base: Theme.dark ? "black" : Theme.background
    readonly property color neutral: Theme.dark ? "white" : "black"
    function tint(a) { return Qt.rgba(neutral.r, neutral.g, neutral.b, a) }
    function accentAt(a) { return Qt.rgba(accent.r, accent.g, accent.b, a) }
    // Worked out once for all episode cards and season tabs.
    readonly property color cardFill: tint(0.05)
    readonly property color cardBorder: tint(0.1)
    readonly property color cardHoverFill: accentAt(0.12)
    readonly property color cardHoverBorder: accentAt(0.4)
    readonly property color badgeFill: accentAt(0.85)
    readonly property color tabFill: tint(0.05)
    readonly property color tabBorder: tint(0.1)
    readonly property color tabSelectedFill: accentAt(0.2)
    readonly property color tabSelectedBorder: accentAt(0.7)
    readonly property string seasonLabel: Lang.revision, Lang.localized("series.season_label")

    SeriesSheetModel { id: idleModel }
    // The episode grid's rows, kept between openings: each opening fills the
    // cards already built rather than building its own.
    SeriesEpisodeListModel { id: shownEpisodes }
    Component { id: openingModel; SeriesSheetModel {} }
    // Only the current opening speaks for the sheet: a replaced one may
    // still have a timer running until it is deleted.
    Connections {
        target: sheet.opening
        function onCloseRequested() { sheet.closeRequested() }
    }
    property string openedId
    function begin() {
        if (seriesId === openedId)
            return
        openedId = seriesId
        const old = opening
        opening = seriesId.length > 0 ? openingModel.createObject(sheet, { episodes: shownEpisodes }) : null
        // Closed first: its load must not fill the list the new one shows.
        if (old) {
            old.close()
            old.destroy()
        }
        if (opening) {
            opening.openSeriesById(seriesId)
            settling.restart()
        }
    }
    // One click opens the sheet: the second click of a double click then
    // lands in it and must not play the episode under it.
    Timer { id: settling; interval: Qt.styleHints.mouseDoubleClickInterval }
    onSeriesIdChanged: begin()
    Component.onCompleted: {
        begin()
        Qt.callLater(prepareCards)
    }
    // The cards of a screenful are built at idle, while the sheet is hidden.
    function prepareCards() {
        if (grid.height <= 0)
            return
        shownEpisodes.prepareRows(grid.columns * Math.ceil(grid.height / grid.cellHeight))
        // The hidden sheet is in no window, so the grid is never polished:
        // its cards are built here.
        grid.forceLayout()
    }
    // A season shown afresh starts at its first episode.
    Connections {
        target: sheet.model
        function onSelectionChanged() {
            grid.contentY = grid.originY - grid.topMargin
            grid.keyIndex = -1
            if (grid.activeFocus && grid.count > 0)
                grid.keyTo(0)
        }
    }

    implicitWidth: 920
    implicitHeight: 680
    // The sheet frame rounds its corners as this does.
    readonly property real sheetRadius: 18
    clip: true

    Rectangle { anchors.fill: parent; color: sheet.base; radius: 18 }
    // The same fill without the rounded corners, where they make no
    // difference: the renderer leaves out what lies under opaque rectangles,
    // so the carousel behind the sheet is not painted again with each frame.
    Rectangle { anchors.fill: parent; anchors.topMargin: 18; anchors.bottomMargin: 18; color: sheet.base }
    Rectangle { anchors.fill: parent; anchors.leftMargin: 18; anchors.rightMargin: 18; color: sheet.base }
    // Blurred at a quarter of the size (the image is 230 x 170) and scaled
    // up, then cut to the sheet's rounded corners.
    Item {
        objectName: "seriesBackdrop"
        anchors.fill: parent
        visible: sheet.model.posterUrl.toString().length > 0
        layer.enabled: visible
        layer.effect: OpacityMask {
            maskSource: Rectangle { width: sheet.width; height: sheet.height; radius: sheet.sheetRadius }
        }
        Item {
            width: parent.width / 4
            height: parent.height / 4
            scale: 4
            transformOrigin: Item.TopLeft
            Image {
                id: backdrop
                anchors.fill: parent
                source: sheet.model.posterUrl
                visible: false
                asynchronous: true
                fillMode: Image.PreserveAspectCrop
                sourceSize: Qt.size(230, 170)
            }
            FastBlur {
                anchors.fill: parent
                source: backdrop
                radius: 15
                opacity: backdrop.status === Image.Ready ? (Theme.dark ? 0.25 : 0.12) : 0
            }
        }
    }
    Rectangle {
        anchors.fill: parent
        radius: 18
        gradient: Gradient {
            GradientStop { position: 0; color: Qt.rgba(sheet.base.r, sheet.base.g, sheet.base.b, 0.6) }
            GradientStop { position: 1; color: Qt.rgba(sheet.base.r, sheet.base.g, sheet.base.b, 0.97) }
        }
    }

    Column {
        anchors.fill: parent

        // Header
        Item {
            width: parent.width
            height: 288
            Row {
                anchors.fill: parent
                anchors.margins: 24
                spacing: 24

                Item {
                    width: 160
                    height: 240
                    Rectangle {
                        id: posterPlaceholder
                        anchors.fill: parent
                        radius: 14
                        color: sheet.accentAt(0.15)
                        visible: poster.status !== Image.Ready
                        TintedIcon {
                            anchors.centerIn: parent
                            symbol: "play.tv"
                            size: 36
                            color: sheet.accentAt(0.4)
                        }
                    }
                    Image {
                        id: poster
                        anchors.fill: parent
                        source: sheet.model.posterUrl
                        asynchronous: true
                        fillMode: Image.PreserveAspectCrop
                        sourceSize: Qt.size(320, 480)
                        visible: false
                    }
                    Rectangle { id: posterMask; anchors.fill: parent; radius: 14; visible: false }
                    OpacityMask {
                        anchors.fill: parent
                        source: poster
                        maskSource: posterMask
                        visible: poster.status === Image.Ready
                    }
                }

                Column {
                    id: info
                    width: parent.width - 160 - 24
                    height: 240
                    spacing: 8

                    Text {
                        width: parent.width
                        text: sheet.model.title
                        textFormat: Text.PlainText
                        font.pixelSize: 26
                        font.weight: Font.Black
                        color: Theme.text
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                    }
                    Row {
                        spacing: 12
                        Text {
                            visible: sheet.model.yearText.length > 0
                            text: sheet.model.yearText
                            textFormat: Text.PlainText
                            font.pixelSize: 13
                            color: Theme.textSecondary
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        Row {
                            visible: sheet.model.ratingText.length > 0
                            spacing: 4
                            anchors.verticalCenter: parent.verticalCenter
                            TintedIcon { symbol: "star.fill"; size: 10; color: "#ffd60a"; anchors.verticalCenter: parent.verticalCenter }
                            Text {
                                text: sheet.model.ratingText
                                textFormat: Text.PlainText
                                font.pixelSize: 13
                                font.weight: Font.DemiBold
                                color: Qt.rgba(1, 0.84, 0.04, 0.9)
                            }
                        }
                        Rectangle {
                            visible: sheet.model.seasonsCountText.length > 0
                            width: countText.implicitWidth + 16
                            height: countText.implicitHeight + 6
                            radius: height / 2
                            color: sheet.accentAt(0.18)
                            Text {
                                id: countText
                                anchors.centerIn: parent
                                text: sheet.model.seasonsCountText
                                textFormat: Text.PlainText
                                font.pixelSize: 12
                                font.weight: Font.Medium
                                color: sheet.accent
                            }
                        }
                    }
                    Text {
                        width: parent.width
                        visible: sheet.model.genresText.length > 0
                        text: sheet.model.genresText
                        textFormat: Text.PlainText
                        font.pixelSize: 12
                        color: sheet.accentAt(0.8)
                        elide: Text.ElideRight
                    }
                    Text {
                        id: descriptionText
                        width: parent.width
                        visible: sheet.model.description.length > 0
                        text: sheet.model.description
                        textFormat: Text.PlainText
                        font.pixelSize: 13
                        color: Theme.textSecondary
                        wrapMode: Text.Wrap
                        maximumLineCount: 5
                        elide: Text.ElideRight
                        lineHeightMode: Text.FixedHeight
                        lineHeight: 19
                    }
                }
            }
            // Buttons sit at the bottom of the 240 pt column.
            Row {
                x: 24 + 160 + 24
                y: 24 + 240 - height
                spacing: 12
                KeyButton {
                    id: closeButton
                    objectName: "seriesCloseButton"
                    width: closeRow.implicitWidth + 36
                    height: closeRow.implicitHeight + 18
                    radius: 10
                    color: sheet.tint(0.05)
                    border.color: sheet.tint(0.1)
                    border.width: 1
                    Row {
                        id: closeRow
                        anchors.centerIn: parent
                        spacing: 6
                        TintedIcon { symbol: "xmark"; size: 13; color: Theme.textSecondary; anchors.verticalCenter: parent.verticalCenter }
                        Text {
                            text: Lang.revision, Lang.localized("series.close")
                            textFormat: Text.PlainText
                            font.pixelSize: 13
                            font.weight: Font.DemiBold
                            color: Theme.textSecondary
                        }
                    }
                    onClicked: sheet.model.close()
                    MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: closeButton.clicked() }
                }
                KeyButton {
                    id: favoriteButton
                    objectName: "seriesFavoriteButton"
                    width: 38
                    height: 38
                    radius: 19
                    color: sheet.tint(0.05)
                    border.color: sheet.tint(0.1)
                    border.width: 1
                    TintedIcon {
                        anchors.centerIn: parent
                        symbol: sheet.model.isFavorite ? "heart.fill" : "heart"
                        size: 15
                        color: sheet.model.isFavorite ? "#ff453a" : Theme.textSecondary
                    }
                    onClicked: sheet.model.toggleFavorite()
                    MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: favoriteButton.clicked() }
                }
            }
        }

        Rectangle { width: parent.width; height: 1; color: sheet.tint(0.1) }

        // Season area
        Item {
            width: parent.width
            height: parent.height - 288 - 1

            Column {
                anchors.centerIn: parent
                spacing: 12
                visible: sheet.model.isLoadingSeasons
                BusyIndicator { anchors.horizontalCenter: parent.horizontalCenter; running: parent.visible }
                Text {
                    text: Lang.revision, Lang.localized("series.loading_seasons")
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                    color: Theme.textSecondary
                }
            }

            Column {
                anchors.centerIn: parent
                spacing: 10
                visible: !sheet.model.isLoadingSeasons && sheet.model.seasonCount === 0
                TintedIcon { anchors.horizontalCenter: parent.horizontalCenter; symbol: "tv.slash"; size: 40; color: Theme.textSecondary }
                Text {
                    objectName: "seriesNoSeasons"
                    text: Lang.revision, Lang.localized("series.no_seasons")
                    textFormat: Text.PlainText
                    color: Theme.textSecondary
                }
            }

            Column {
                anchors.fill: parent
                visible: !sheet.model.isLoadingSeasons && sheet.model.seasonCount > 0

                ListView {
                    id: tabs
                    objectName: "seriesSeasonTabs"
                    width: parent.width
                    height: 52 + 28
                    orientation: ListView.Horizontal
                    spacing: 8
                    leftMargin: 24
                    rightMargin: 24
                    topMargin: 14
                    clip: true
                    // Only the tabs in view: the rest are built as they scroll in.
                    cacheBuffer: 0
                    model: sheet.model.seasonNumbers
                    // The keyboard picks the season: left and right, Home and End.
                    activeFocusOnTab: true
                    keyNavigationEnabled: false
                    Keys.onPressed: event => {
                        const last = sheet.model.seasonCount - 1
                        const at = sheet.model.selectedSeasonIndex
                        const to = event.key === Qt.Key_Left ? at - 1 : event.key === Qt.Key_Right ? at + 1
                                 : event.key === Qt.Key_Home ? 0 : event.key === Qt.Key_End ? last : -2
                        if (to === -2) {
                            event.accepted = false
                            return
                        }
                        event.accepted = true
                        if (to >= 0 && to <= last && to !== at) {
                            sheet.model.selectSeason(to)
                            tabs.positionViewAtIndex(to, ListView.Contain)
                        }
                    }
                    delegate: RoundedPanel {
                        id: tab
                        required property int index
                        required property string modelData
                        readonly property bool selected: index === sheet.model.selectedSeasonIndex
                        width: 62
                        height: 52
                        radius: 10
                        color: tab.selected ? sheet.tabSelectedFill : sheet.tabFill
                        borderColor: tab.selected ? sheet.tabSelectedBorder : sheet.tabBorder
                        borderWidth: tab.selected ? 1.5 : 0.5
                        Behavior on color { ColorAnimation { duration: 200 } }
                        FocusRing { target: tab; shown: tab.selected && tabs.activeFocus; radius: 13 }
                        Column {
                            anchors.centerIn: parent
                            spacing: 3
                            Text {
                                anchors.horizontalCenter: parent.horizontalCenter
                                text: sheet.seasonLabel
                                textFormat: Text.PlainText
                                font.pixelSize: 9
                                font.weight: Font.Medium
                                color: Theme.textSecondary
                                opacity: tab.selected ? 1 : 0.6
                            }
                            Text {
                                anchors.horizontalCenter: parent.horizontalCenter
                                text: tab.modelData
                                textFormat: Text.PlainText
                                font.pixelSize: 18
                                font.weight: Font.Black
                                color: tab.selected ? Theme.text : Theme.textSecondary
                            }
                        }
                        MouseArea {
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            onClicked: sheet.model.selectSeason(tab.index)
                        }
                    }
                }
                Rectangle { width: parent.width; height: 1; color: sheet.tint(0.1) }

                GridView {
                    id: grid
                    objectName: "seriesEpisodeGrid"
                    enabled: !settling.running
                    width: parent.width
                    height: parent.height - tabs.height - 1
                    clip: true
                    // Only the rows on screen; rows scrolled in take the cards of
                    // rows scrolled out. A season can hold hundreds of episodes.
                    reuseItems: true
                    cacheBuffer: 0
                    leftMargin: 20
                    rightMargin: 20
                    topMargin: 20
                    bottomMargin: 20
                    readonly property int columns: episodeColumns.count
                    cellWidth: Math.min(320 + 12, (width - 40) / columns)
                    cellHeight: 82 + 12
                    model: shownEpisodes
                    // No current card: it would be kept built wherever the grid scrolls.
                    currentIndex: -1
                    // The keyboard moves a focus over the episodes, drawn as the
                    // pointer's highlight with the ring; Return plays.
                    focus: true
                    activeFocusOnTab: true
                    keyNavigationEnabled: false
                    property int keyIndex: -1
                    function keyTo(index) {
                        grid.keyIndex = index
                        if (index >= 0) {
                            grid.positionViewAtIndex(index, GridView.Contain)
                            sheet.model.hoveredEpisodeRow = index
                        }
                    }
                    onActiveFocusChanged: if (activeFocus && keyIndex < 0 && count > 0) keyTo(0)
                    onCountChanged: {
                        if (keyIndex >= count)
                            keyTo(count - 1)
                        else if (activeFocus && keyIndex < 0 && count > 0)
                            keyTo(0)
                    }
                    AdaptiveColumns {
                        id: episodeColumns
                        availableWidth: grid.width - 40
                        minimum: 260
                        maximum: 320
                        spacing: 12
                    }
                    Keys.onPressed: event => {
                        event.accepted = true
                        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space) {
                            if (grid.keyIndex >= 0 && grid.keyIndex < grid.count)
                                sheet.model.playEpisodeAt(grid.keyIndex)
                            return
                        }
                        const next = episodeColumns.keyTarget(event.key, grid.keyIndex, grid.count,
                                                              Math.max(1, Math.floor(grid.height / grid.cellHeight)))
                        if (next < 0) {
                            event.accepted = false
                            return
                        }
                        grid.keyTo(next)
                    }
                    // The card's required properties take the row's roles.
                    delegate: EpisodeCard {
                        keyed: grid.activeFocus && index === grid.keyIndex
                        width: grid.cellWidth - 12
                        height: 82
                        sheetModel: sheet.model
                        fillColor: sheet.cardFill
                        hoverFillColor: sheet.cardHoverFill
                        borderColor: sheet.cardBorder
                        hoverBorderColor: sheet.cardHoverBorder
                        placeholderColor: sheet.cardFill
                        badgeColor: sheet.badgeFill
                    }
                }
            }
        }
    }

    SeriesNextEpisodeBanner {
        anchors.left: parent.left
        anchors.right: parent.right
        y: sheet.model.showAutoplayBanner ? parent.height - height : parent.height
        opacity: sheet.model.showAutoplayBanner ? 1 : 0
        visible: opacity > 0
        accent: sheet.accent
        countdown: sheet.model.autoplayCountdown
        ring: sheet.model.autoplayRing
        episodeText: sheet.model.pendingEpisodeText
        onCancel: sheet.model.cancelNextEpisodeOffer()
        onPlayNow: sheet.model.playPendingEpisode()
        Behavior on y { SpringAnimation { spring: 3; damping: 0.4; epsilon: 0.5 } }
        Behavior on opacity { NumberAnimation { duration: 250 } }
    }
}
