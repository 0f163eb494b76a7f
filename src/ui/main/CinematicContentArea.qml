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
    // Each browser and toolbar is drawn in the accent of its own tab, so one
    // kept hidden does not repaint in another tab's colour on every switch
    // (and again in its own when shown). The channel browser serves live and
    // catch-up and keeps the last of them.
    // (Read from `tab` itself: `channelTab` may not have followed it yet.)
    property int channelTabShown: tab === ContentTab.Catchup ? ContentTab.Catchup : ContentTab.Live
    onTabChanged: if (tab === ContentTab.Live || tab === ContentTab.Catchup) channelTabShown = tab
    readonly property color channelAccent: contentArea.tabAccent(channelTabShown)
    readonly property color movieAccent: contentArea.tabAccent(ContentTab.Movies)
    readonly property color seriesAccent: contentArea.tabAccent(ContentTab.Series)
    // The layout on screen (null while an empty state shows).
    property Item layoutItem: null
    property string focusedNavigation: ""

    clip: true

    ColumnLayout {
        id: stack
        anchors.fill: parent
        spacing: 0
        visible: area.screen === ContentAreaModel.Browser || area.screen === ContentAreaModel.SearchEmpty
        onVisibleChanged: if (visible) [channelSlot, movieSlot, seriesSlot].forEach(slot => slot.warmLater())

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
                    area.prebuildBrowsers()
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

            // One browser for each kind of tab (channels, movies, series),
            // kept once built: the one of the shown tab is visible and told so
            // through its `shown`; the others stay hidden, take no keys and
            // run nothing. A browser shown again, or shown for a new tab,
            // category or layout choice, starts over at its first item; a
            // new category or layout builds it afresh. A series search keeps
            // it, and it starts over itself: building the carousel again on
            // each keystroke stalls typing. The browsers of the other tabs
            // are built after the first frame.
            BrowserSlot { id: channelSlot; objectName: "channelBrowserSlot"; kind: 0 }
            BrowserSlot { id: movieSlot; objectName: "movieBrowserSlot"; kind: 1 }
            BrowserSlot { id: seriesSlot; objectName: "seriesBrowserSlot"; kind: 2 }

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
                id: infoPanel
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
            groupName: area.contentArea.guideGroup
            groupTitle: area.contentArea.groupTitle
            onDone: function() { area.contentArea.closeGuide() }
        }
        onLoaded: if (area.screen === ContentAreaModel.Guide) item.takeFocus()
    }
    // The guide takes the keyboard as it opens and gives it back to the
    // layout under it as it closes.
    onScreenChanged: {
        if (screen === ContentAreaModel.Guide) {
            if (guideLoader.item)
                guideLoader.item.takeFocus()
        } else if (guideLoader.item) {
            // After the browsers have been shown again.
            Qt.callLater(area.focusAfterGuide)
        }
    }
    function focusAfterGuide() {
        const focused = area.Window.activeFocusItem
        let item = focused
        while (item && item !== guideLoader.item)
            item = item.parent
        if (area.layoutItem && (item || !focused || focused === area.Window.contentItem))
            area.layoutItem.forceActiveFocus()
    }

    // Read from the model, not from bindings: these run while its change
    // signals are still going out.
    function kindOf(tab) {
        return tab === ContentTab.Live || tab === ContentTab.Catchup ? 0 : tab === ContentTab.Movies ? 1 : 2
    }
    function layoutComponent(kind) {
        if (kind === 0)
            return area.contentArea.channelLayout === "shelf" ? shelfLayout
                 : area.contentArea.channelLayout === "grid" ? channelGridLayout : towerLayout
        if (kind === 1)
            return area.contentArea.movieLayout === "grid" ? movieGridLayout : movieCarouselLayout
        return area.contentArea.seriesLayout === "grid" ? seriesGridLayout : seriesCarouselLayout
    }
    // What a kept browser was built for, beside its layout: the category
    // (live and catch-up share theirs).
    function buildKey(kind) {
        const c = area.contentArea.selectedCategory
        return c === null || c === undefined ? "\u0000" : String(c)
    }
    function shownKind() {
        return area.contentArea.screen === ContentAreaModel.Browser ? area.kindOf(area.contentArea.selectedTab) : -1
    }

    function syncBrowsers() {
        const kind = area.shownKind()
        // The outgoing browser is hidden first, so it lets go of the keyboard
        // and reports nothing once the incoming one has reported.
        for (const slot of [channelSlot, movieSlot, seriesSlot])
            if (slot.kind !== kind)
                slot.sync(false)
        const shown = kind === 0 ? channelSlot : kind === 1 ? movieSlot : kind === 2 ? seriesSlot : null
        if (shown)
            shown.sync(true)
        area.layoutItem = shown ? shown.item : null
        area.takeFocusIfNavigated()
    }
    function shownSlot() {
        const kind = area.shownKind()
        return kind === 0 ? channelSlot : kind === 1 ? movieSlot : kind === 2 ? seriesSlot : null
    }
    // The hidden browsers are warmed only once the shown one has been drawn
    // with its rows and a frame more has passed: a first drawing makes
    // shaders, textures and posters, and would hold back the frame that
    // brings the first rows on screen.
    property int warmHoldFrames: 0
    function warmHeld(slot) {
        const shown = area.shownSlot()
        return area.warmHoldFrames > 0 || (shown !== null && shown !== slot && shown.item !== null && !shown.drawn)
    }
    Connections {
        target: area.Window.window
        enabled: area.warmHoldFrames > 0
        function onAfterAnimating() {
            if (--area.warmHoldFrames === 0)
                [channelSlot, movieSlot, seriesSlot].forEach(slot => slot.warmLater())
        }
    }
    function prebuildBrowsers() {
        for (const slot of [channelSlot, movieSlot, seriesSlot])
            slot.prebuild()
    }
    Connections {
        target: area.contentArea
        function onScreenChanged() { area.syncBrowsers() }
        function onLayoutChanged() { area.syncBrowsers() }
    }
    Component.onCompleted: syncBrowsers()

    // A focus scope: a browser built ahead (its root asks for the focus)
    // gets the keyboard only when its slot is given it.
    component BrowserSlot: FocusScope {
        id: slot
        required property int kind
        property Item item: null
        property Component builtComponent: null
        property string builtKey
        // The navigation the browser was last shown for; empty while hidden.
        property string shownIdentity
        // An unfinished build after the first frame.
        property var incubator: null

        anchors.fill: parent
        visible: false
        enabled: false
        transform: Translate { id: aside }

        // The rows of this kind of browser.
        readonly property int contentCount: (slot.kind === 0 ? area.contentArea.channels
                                             : slot.kind === 1 ? area.contentArea.movies
                                                               : area.contentArea.series).count
        // Whether the browser has been drawn with rows since it was built.
        property bool drawn: false
        onContentCountChanged: {
            if (slot.contentCount === 0)
                slot.drawn = false
            slot.noteDrawn()
            slot.warmLater()
        }
        onVisibleChanged: slot.noteDrawn()
        function noteDrawn() {
            if (slot.drawn || !slot.visible || slot.warming || slot.contentCount === 0)
                return
            slot.drawn = true
            // Its first frame with rows goes out before the others warm.
            area.warmHoldFrames = 2
        }

        // A browser built ahead or filled while hidden is drawn once beside
        // the area, out of sight behind its clip, so the textures, glyphs,
        // layers and shaders its first showing needs are made at idle and
        // not in the frame of the tab switch.
        property bool warming: false
        function warmLater() {
            if (!slot.drawn && slot.item && !slot.visible && slot.contentCount > 0)
                Qt.callLater(slot.warm)
        }
        function warm() {
            // Not while the browsers' column is hidden (guide, empty state):
            // nothing would be drawn; it is tried again when the column shows.
            if (slot.drawn || !slot.item || slot.visible || slot.contentCount === 0 || !stack.visible
                    || area.warmHeld(slot))
                return
            slot.drawn = true
            aside.x = area.width + 1
            slot.warming = true
            slot.visible = true
        }
        function endWarm() {
            slot.warming = false
            aside.x = 0
            if (!slot.shownIdentity)
                slot.visible = false
        }
        Connections {
            target: area.Window.window
            enabled: slot.warming
            // The frame being prepared has taken the browser in once this runs.
            function onAfterAnimating() { Qt.callLater(slot.endWarm) }
        }

        function sync(shown) {
            if (!shown) {
                slot.visible = slot.enabled = false
                slot.shownIdentity = ""
                if (slot.item)
                    slot.item.shown = false
                return
            }
            const component = area.layoutComponent(slot.kind)
            const key = area.buildKey(slot.kind)
            if (component !== slot.builtComponent || key !== slot.builtKey)
                slot.build(component, key, false)
            else if (slot.incubator)
                slot.finishBuild()
            const identity = area.contentArea.navigationIdentity
            if (slot.item && identity !== slot.shownIdentity) {
                // Shown for another tab, or again: it starts over.
                slot.item.shown = false
                slot.visible = slot.enabled = true
                slot.item.shown = true
            }
            slot.visible = slot.enabled = true
            slot.shownIdentity = identity
        }

        function prebuild() {
            if (!slot.item && !slot.incubator)
                slot.build(area.layoutComponent(slot.kind), area.buildKey(slot.kind), true)
        }

        function build(component, key, later) {
            slot.discard()
            slot.builtComponent = component
            slot.builtKey = key
            slot.drawn = false
            const inc = component.incubateObject(slot, { shown: false }, later ? Qt.Asynchronous : Qt.Synchronous)
            if (inc.status === Component.Ready) {
                slot.item = inc.object
                return
            }
            slot.incubator = inc
            inc.onStatusChanged = function(status) {
                if (slot.incubator === inc && status === Component.Ready) {
                    slot.incubator = null
                    slot.item = inc.object
                    slot.warmLater()
                }
            }
        }

        function finishBuild() {
            const inc = slot.incubator
            inc.forceCompletion()
            if (slot.incubator === inc) {
                slot.incubator = null
                slot.item = inc.status === Component.Ready ? inc.object : null
            }
        }

        function discard() {
            if (slot.incubator) {
                slot.finishBuild()
            }
            if (slot.item) {
                const old = slot.item
                slot.item = null
                old.shown = false
                old.visible = false
                old.destroy()
            }
            slot.shownIdentity = ""
        }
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

    Component { id: liveToolbar; LiveTVToolbar { mainModel: area.mainModel; accentColor: area.channelAccent } }
    Component { id: movieToolbar; MovieCarouselToolbar { mainModel: area.mainModel; contentArea: area.contentArea; accentColor: area.movieAccent } }
    Component { id: seriesToolbar; SeriesToolbar { mainModel: area.mainModel; contentArea: area.contentArea; accentColor: area.seriesAccent } }

    Component { id: towerLayout; ChannelTowerView { anchors.fill: parent; mainModel: area.mainModel; contentArea: area.contentArea; accentColor: area.channelAccent } }
    Component { id: shelfLayout; ChannelShelfView { anchors.fill: parent; mainModel: area.mainModel; contentArea: area.contentArea; accentColor: area.channelAccent } }
    Component { id: channelGridLayout; ChannelGridView { anchors.fill: parent; mainModel: area.mainModel; contentArea: area.contentArea; accentColor: area.channelAccent } }
    Component { id: movieCarouselLayout; MovieCarouselView { anchors.fill: parent; mainModel: area.mainModel; contentArea: area.contentArea; accentColor: area.movieAccent } }
    Component { id: movieGridLayout; MovieGridView { anchors.fill: parent; mainModel: area.mainModel; contentArea: area.contentArea; accentColor: area.movieAccent } }
    Component { id: seriesCarouselLayout; SeriesCarouselView { anchors.fill: parent; mainModel: area.mainModel; contentArea: area.contentArea; accentColor: area.seriesAccent; captionWidth: infoPanel.width } }
    Component { id: seriesGridLayout; SeriesGridView { anchors.fill: parent; mainModel: area.mainModel; contentArea: area.contentArea; accentColor: area.seriesAccent } }
}
