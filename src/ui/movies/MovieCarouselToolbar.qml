import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kalvane

// The bar above the movie carousel or grid: search, genre and rating
// filters, the clear button, the carousel/grid switch and the counts.
Item {
    id: toolbar
    objectName: "MovieCarouselToolbar"
    required property MainWindowModel mainModel
    required property ContentAreaModel contentArea
    property color accentColor: Theme.accent
    readonly property MovieToolbarModel model: toolbarModel
    readonly property color yellow: "#FFD60A"
    implicitHeight: row.implicitHeight + 14

    MovieToolbarModel { id: toolbarModel; mainModel: toolbar.mainModel }

    ToolbarBackground { anchors.fill: parent }

    RowLayout {
        id: row
        anchors { fill: parent; leftMargin: 14; rightMargin: 14; topMargin: 7; bottomMargin: 7 }
        spacing: 8

        ToolbarSearchField {
            objectName: "movieSearchBox"
            // Narrowed first when the bar is short of room.
            Layout.fillWidth: true
            Layout.maximumWidth: implicitWidth
            Layout.minimumWidth: chromeWidth + 60
            fieldName: "movieSearchField"
            placeholder: (Lang.revision, Lang.localized("filter.search"))
            text: toolbarModel.searchText
            onEdited: text => toolbarModel.searchText = text
            onCleared: toolbarModel.clearSearch()
        }

        Rectangle {
            implicitWidth: 1
            implicitHeight: 16
            color: Qt.rgba(Theme.separator.r, Theme.separator.g, Theme.separator.b, 0.4)
        }

        ToolbarPill {
            id: genreButton
            objectName: "genreButton"
            symbol: "tag"
            label: toolbarModel.selectedGenre !== null && toolbarModel.selectedGenre !== undefined
                   ? toolbarModel.selectedGenre : (Lang.revision, Lang.localized("filter.genre"))
            selected: toolbarModel.selectedGenre !== null && toolbarModel.selectedGenre !== undefined
            selectedFill: Qt.rgba(toolbar.accentColor.r, toolbar.accentColor.g, toolbar.accentColor.b, 0.3)
            busy: toolbarModel.isBatchFetching
            onClicked: toolbarModel.clickGenreButton()

            Popup {
                id: genrePopover
                objectName: "genrePopover"
                y: genreButton.height + 6
                width: 240
                padding: 0
                visible: toolbarModel.showGenrePopover
                onClosed: toolbarModel.showGenrePopover = false
                // Opened from the keyboard, it takes the keyboard on its first
                // row; closed, it gives it back.
                focus: true
                property bool byKeys: false
                onAboutToShow: byKeys = genreButton.visualFocus
                onOpened: if (byKeys && genreList.headerItem)
                    genreList.headerItem.forceActiveFocus(Qt.TabFocusReason)
                FocusReturn { popup: genrePopover }
                closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent
                background: Rectangle {
                    color: Theme.background
                    radius: 10
                    border.width: 1
                    border.color: Theme.separator
                }
                contentItem: Column {
                    spacing: 0
                    RowLayout {
                        width: parent.width
                        height: 34
                        Text {
                            Layout.leftMargin: 12
                            Layout.topMargin: 4
                            text: Lang.revision, Lang.localized("filter.select_genre")
                            font.pixelSize: 11
                            font.weight: Font.DemiBold
                            color: "gray"
                        }
                        Item { Layout.fillWidth: true }
                        Row {
                            Layout.rightMargin: 12
                            spacing: 4
                            visible: toolbarModel.isBatchFetching
                            BusyIndicator { width: 12; height: 12; padding: 0; running: parent.visible }
                            Text {
                                objectName: "genreProgress"
                                text: toolbarModel.progressText
                                textFormat: Text.PlainText
                                font.pixelSize: 10
                                color: "gray"
                            }
                        }
                    }
                    Rectangle { width: parent.width; height: 1; color: Theme.separator }
                    ListView {
                        id: genreList
                        objectName: "genreList"
                        width: parent.width
                        height: Math.min(320, contentHeight)
                        clip: true
                        topMargin: 6
                        bottomMargin: 6
                        spacing: 2
                        boundsBehavior: Flickable.StopAtBounds
                        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
                        header: PopoverRow {
                            objectName: "genreRow_all"
                            width: genreList.width - 12
                            x: 6
                            label: Lang.revision, Lang.localized("filter.all_movies")
                            current: toolbarModel.selectedGenre === null || toolbarModel.selectedGenre === undefined
                            tint: toolbar.accentColor
                            onClicked: toolbarModel.chooseGenre(null)
                            onActiveFocusChanged: if (activeFocus) genreList.positionViewAtBeginning()
                        }
                        // A list model: arriving entries change counts in place.
                        model: toolbarModel.genreRows
                        delegate: PopoverRow {
                            id: genreRow
                            required property string genreName
                            required property int genreCount
                            required property bool isCurrent
                            required property int index
                            objectName: "genreRow_" + genreName
                            width: genreList.width - 12
                            x: 6
                            label: genreRow.genreName
                            trailing: String(genreRow.genreCount)
                            current: genreRow.isCurrent
                            tint: toolbar.accentColor
                            onClicked: toolbarModel.chooseGenre(genreRow.genreName)
                            onActiveFocusChanged: if (activeFocus) genreList.positionViewAtIndex(index, ListView.Contain)
                        }
                    }
                }
            }
        }

        ToolbarPill {
            id: ratingButton
            objectName: "ratingButton"
            symbol: "star"
            label: toolbarModel.selectedRatingBucket !== null && toolbarModel.selectedRatingBucket !== undefined
                   ? toolbarModel.selectedRatingBucket : (Lang.revision, Lang.localized("filter.rating"))
            selected: toolbarModel.selectedRatingBucket !== null && toolbarModel.selectedRatingBucket !== undefined
            selectedTextColor: toolbar.yellow
            selectedFill: Qt.rgba(1, 0.84, 0.04, 0.2)
            onClicked: toolbarModel.clickRatingButton()

            Popup {
                id: ratingPopover
                objectName: "ratingPopover"
                y: ratingButton.height + 6
                width: 200
                padding: 0
                visible: toolbarModel.showRatingPopover
                onClosed: toolbarModel.showRatingPopover = false
                focus: true
                property bool byKeys: false
                onAboutToShow: byKeys = ratingButton.visualFocus
                onOpened: if (byKeys)
                    ratingAll.forceActiveFocus(Qt.TabFocusReason)
                FocusReturn { popup: ratingPopover }
                closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent
                background: Rectangle {
                    color: Theme.background
                    radius: 10
                    border.width: 1
                    border.color: Theme.separator
                }
                contentItem: Column {
                    spacing: 0
                    Text {
                        leftPadding: 12
                        topPadding: 10
                        bottomPadding: 6
                        text: Lang.revision, Lang.localized("filter.by_rating")
                        font.pixelSize: 11
                        font.weight: Font.DemiBold
                        color: "gray"
                    }
                    Rectangle { width: parent.width; height: 1; color: Theme.separator }
                    Column {
                        width: parent.width
                        padding: 6
                        spacing: 2
                        PopoverRow {
                            id: ratingAll
                            objectName: "ratingRow_all"
                            width: parent.width - 12
                            label: Lang.revision, Lang.localized("filter.all_ratings")
                            current: toolbarModel.selectedRatingBucket === null
                                     || toolbarModel.selectedRatingBucket === undefined
                            tint: toolbar.yellow
                            rowPadding: 8
                            onClicked: toolbarModel.chooseRatingBucket(null)
                        }
                        Repeater {
                            model: toolbarModel.buckets
                            delegate: PopoverRow {
                                required property var modelData
                                objectName: "ratingRow_" + modelData.bucket
                                width: parent ? parent.width - 12 : 0
                                leadingSymbol: "star.fill"
                                label: modelData.bucket
                                boldLabel: true
                                trailing: (Lang.revision, Lang.format("filter.movie_count", [modelData.count]))
                                current: modelData.current
                                tint: toolbar.yellow
                                rowPadding: 8
                                onClicked: toolbarModel.chooseRatingBucket(modelData.bucket)
                            }
                        }
                    }
                }
            }
        }

        AbstractButton {
            objectName: "clearFiltersButton"
            implicitWidth: 16; implicitHeight: 16
            focusPolicy: Qt.TabFocus
            FocusRing { radius: 10 }
            visible: opacity > 0
            opacity: toolbarModel.showClearFilters ? 1 : 0
            scale: toolbarModel.showClearFilters ? 1 : 0.8
            Behavior on opacity { NumberAnimation { duration: 200 } }
            Behavior on scale { NumberAnimation { duration: 200 } }
            onClicked: toolbarModel.clearFilters()
            contentItem: TintedIcon { symbol: "xmark.circle.fill"; size: 12; color: Qt.rgba(1, 0.23, 0.19, 0.7) }
            background: null
        }

        Item { Layout.fillWidth: true }

        ViewModeSwitch {
            current: toolbarModel.viewMode
            accentColor: toolbar.accentColor
            onSelected: mode => toolbarModel.selectViewMode(mode)
        }

        Row {
            spacing: 4
            BusyIndicator {
                visible: toolbarModel.isBatchFetching
                running: visible
                width: 12; height: 12; padding: 0
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                objectName: "movieCount"
                anchors.verticalCenter: parent.verticalCenter
                text: toolbarModel.countText
                textFormat: Text.PlainText
                font.pixelSize: toolbarModel.isBatchFetching ? 9 : 10
                color: Qt.rgba(Theme.textSecondary.r, Theme.textSecondary.g, Theme.textSecondary.b, 0.7)
            }
        }
    }
}
