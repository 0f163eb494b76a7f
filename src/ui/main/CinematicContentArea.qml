import QtQuick
import QtQuick.Layouts
import Kalvane

// The central area: for the selected tab the guide, an empty state, the
// no-result state or a toolbar over the tab's browser.
//
// Plug-in points (each is a QML type in its own file; a later change
// replaces the stand-in file of that name and keeps its properties):
//   live/ChannelTowerView.qml, live/ChannelShelfView.qml, live/ChannelGridView.qml
//   movies/MovieCarouselToolbar.qml, movies/MovieCarouselView.qml, movies/MovieGridView.qml
//   series/SeriesToolbar.qml, series/SeriesCarouselView.qml, series/SeriesGridView.qml
//   guide/EPGTimelineView.qml
// Every layout gets `contentArea` (ContentAreaModel), `mainModel`
// (MainWindowModel) and `accentColor`.
Item {
    id: area
    objectName: "contentArea"
    required property MainWindowModel mainModel
    readonly property ContentAreaModel contentArea: mainModel.contentArea
    readonly property color accentColor: contentArea.accentColor
    readonly property int screen: contentArea.screen
    readonly property int tab: contentArea.selectedTab
    readonly property bool channelTab: tab === ContentTab.Live || tab === ContentTab.Catchup
    // The layout on screen (null while an empty state shows).
    property Item layoutItem: null
    property string focusedNavigation: ""

    clip: true

    ColumnLayout {
        id: stack
        anchors.fill: parent
        spacing: 0
        visible: area.screen === ContentAreaModel.Browser || area.screen === ContentAreaModel.SearchEmpty

        // Each toolbar is built once and then kept, hidden on the other tabs:
        // building the movie toolbar again on every switch would count every
        // movie again. Its filters follow the content area, which resets them
        // on navigation. The shown tab's toolbar is built at once; the others
        // are built a piece at a time after the first frame, so that the
        // first switch to their tab finds them ready (a switch before that
        // finishes their building at once).
        Item {
            id: toolbarSlot
            objectName: "toolbarSlot"
            Layout.fillWidth: true
            Layout.preferredHeight: item ? item.implicitHeight : 0
            // 0 live and catch-up, 1 movies, 2 series.
            readonly property int kind: area.channelTab ? 0 : area.tab === ContentTab.Movies ? 1 : 2
            readonly property Item item: kind === 0 ? liveBar.item : kind === 1 ? movieBar.item : seriesBar.item
            onKindChanged: build()
            Component.onCompleted: build()
            function build() { [liveBar, movieBar, seriesBar][kind].active = true }
            function buildAll() { liveBar.active = movieBar.active = seriesBar.active = true }

            Connections {
                id: firstFrame
                target: area.Window.window
                function onFrameSwapped() {
                    firstFrame.enabled = false
                    toolbarSlot.buildAll()
                }
            }

            Loader {
                id: liveBar
                anchors.fill: parent
                active: false
                visible: toolbarSlot.kind === 0
                asynchronous: !visible
                sourceComponent: liveToolbar
            }
            Loader {
                id: movieBar
                anchors.fill: parent
                active: false
                visible: toolbarSlot.kind === 1
                asynchronous: !visible
                sourceComponent: movieToolbar
            }
            Loader {
                id: seriesBar
                anchors.fill: parent
                active: false
                visible: toolbarSlot.kind === 2
                asynchronous: !visible
                sourceComponent: seriesToolbar
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            // A new identity builds the layout afresh (focus and scroll start
            // over). A series search keeps the layout, which starts over itself:
            // building the carousel again on each keystroke stalls typing.
            Repeater {
                id: layoutSlot
                objectName: "layoutSlot"
                model: area.screen === ContentAreaModel.Browser ? [area.contentArea.navigationIdentity] : []
                delegate: Loader {
                    width: layoutSlot.parent.width
                    height: layoutSlot.parent.height
                    // Chosen once: the identity changes with tab and layout, so a
                    // new delegate comes for every change. A live binding would
                    // first rebuild the outgoing delegate for the new tab, and
                    // the keyboard would go with it when it is destroyed.
                    Component.onCompleted: sourceComponent = area.layoutComponent()
                    onLoaded: {
                        area.layoutItem = item
                        area.takeFocusIfNavigated()
                    }
                    Component.onDestruction: if (area.layoutItem === item) area.layoutItem = null
                }
            }

            SearchEmptyState {
                objectName: "searchEmptyState"
                anchors.fill: parent
                visible: area.screen === ContentAreaModel.SearchEmpty
                searchText: area.tab === ContentTab.Series ? area.contentArea.seriesSearchText
                                                           : area.contentArea.channelSearch
                onClear: area.contentArea.clearSearch()
            }

            // The caption of the series carousel.
            CinematicInfoPanel {
                objectName: "infoPanel"
                anchors.left: parent.left
                anchors.bottom: parent.bottom
                height: parent.height
                facts: area.mainModel.infoPanel
                opacity: area.tab === ContentTab.Series && area.contentArea.seriesLayout === "carousel"
                         && area.screen === ContentAreaModel.Browser ? 1 : 0
                visible: opacity > 0
                Behavior on opacity { NumberAnimation { duration: 200; easing.type: Easing.InOutQuad } }
            }
        }
    }

    CinematicEmptyState {
        objectName: "emptyState"
        anchors.fill: parent
        visible: area.screen === ContentAreaModel.EmptyState
        tab: area.tab
    }

    // The guide slides in from the trailing edge, above its siblings.
    Loader {
        id: guideLoader
        objectName: "guideSlot"
        z: 10
        width: parent.width
        height: parent.height
        x: area.screen === ContentAreaModel.Guide ? 0 : parent.width
        visible: x < parent.width
        active: area.screen === ContentAreaModel.Guide || visible
        Behavior on x { NumberAnimation { duration: 250; easing.type: Easing.InOutQuad } }
        sourceComponent: EPGTimelineView {
            groupName: area.contentArea.groupTitle
            onDone: function() { area.contentArea.closeGuide() }
        }
    }

    function layoutComponent() {
        // The model's tab, not the `tab` binding: the identity may change first.
        const tab = area.contentArea.selectedTab
        if (tab === ContentTab.Live || tab === ContentTab.Catchup)
            return area.contentArea.channelLayout === "shelf" ? shelfLayout
                 : area.contentArea.channelLayout === "grid" ? channelGridLayout : towerLayout
        if (tab === ContentTab.Movies)
            return area.contentArea.movieLayout === "grid" ? movieGridLayout : movieCarouselLayout
        return area.contentArea.seriesLayout === "grid" ? seriesGridLayout : seriesCarouselLayout
    }

    // A tab, category or layout change gives the new layout the keyboard;
    // a series search rebuilding its layout leaves the search field alone.
    function takeFocusIfNavigated() {
        const key = area.contentArea.navigationIdentity
        if (!area.layoutItem || key === area.focusedNavigation)
            return
        area.focusedNavigation = key
        area.layoutItem.forceActiveFocus()
    }

    Component { id: liveToolbar; LiveTVToolbar { mainModel: area.mainModel; accentColor: area.accentColor } }
    Component { id: movieToolbar; MovieCarouselToolbar { mainModel: area.mainModel; contentArea: area.contentArea; accentColor: area.accentColor } }
    Component { id: seriesToolbar; SeriesToolbar { mainModel: area.mainModel; contentArea: area.contentArea; accentColor: area.accentColor } }

    Component { id: towerLayout; ChannelTowerView { mainModel: area.mainModel; contentArea: area.contentArea; accentColor: area.accentColor } }
    Component { id: shelfLayout; ChannelShelfView { mainModel: area.mainModel; contentArea: area.contentArea; accentColor: area.accentColor } }
    Component { id: channelGridLayout; ChannelGridView { mainModel: area.mainModel; contentArea: area.contentArea; accentColor: area.accentColor } }
    Component { id: movieCarouselLayout; MovieCarouselView { mainModel: area.mainModel; contentArea: area.contentArea; accentColor: area.accentColor } }
    Component { id: movieGridLayout; MovieGridView { mainModel: area.mainModel; contentArea: area.contentArea; accentColor: area.accentColor } }
    Component { id: seriesCarouselLayout; SeriesCarouselView { mainModel: area.mainModel; contentArea: area.contentArea; accentColor: area.accentColor } }
    Component { id: seriesGridLayout; SeriesGridView { mainModel: area.mainModel; contentArea: area.contentArea; accentColor: area.accentColor } }
}
