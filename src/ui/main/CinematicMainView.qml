import QtQuick
import QtQuick.Layouts
import Kalvane

// The main window of a connected user: background; sidebar (220) | content
// area | player panel (340) over the bottom bar; the expanded player over all
// of it; the parental PIN overlay above everything; three sheets.
//
// Plug-in points. Each is a QML type in a file of its own; the stand-in
// that sits there today is replaced by the change that builds the real one,
// keeping the properties listed:
//   sidebar/GlassSidebar.qml          mainModel (writes NavigationState and mainModel.showSettings)
//   player/CinematicPlayerPanel.qml   mainModel
//   player/ExpandedPlayerOverlay.qml  mainModel  (slot z 200, kept; shown while mainModel.isExpanded)
//   pinSlot (z 9999): above the expanded player; the PIN overlay lives in the app window
//   series/SeriesDetailSheet.qml      seriesId (empty while closed; kept built); signal closeRequested()
//   guide/CatchupDetailSheet.qml      channelId; signal dismissed()
//   settings/SettingsView.qml         signal closeRequested() (optional)
// The content area's own slots are listed in CinematicContentArea.qml.
Item {
    id: root
    objectName: "cinematicMainView"

    readonly property alias mainModel: windowModel
    MainWindowModel { id: windowModel }

    CinematicBackground {
        objectName: "cinematicBackground"
        anchors.fill: parent
        accentColor: windowModel.accentColor
    }

    // The regular layout is hidden, not let go, while the player is
    // expanded: the browser keeps its place, scroll and keyboard focus
    // for the return.
    Loader {
        id: regular
        objectName: "regularLayout"
        anchors.fill: parent
        visible: !windowModel.isExpanded
        // The item that had the keyboard when the player expanded.
        property Item focusBeforeExpand: null
        // Whether it showed the focus ring then: it shows it again.
        property bool ringBeforeExpand: false
        Connections {
            target: windowModel
            function onExpandedChanged() {
                if (windowModel.isExpandedTransitioning && !regular.focusBeforeExpand) {
                    const item = root.Window.activeFocusItem
                    regular.focusBeforeExpand = item && regular.item && regular.holds(item) ? item : null
                    regular.ringBeforeExpand = regular.focusBeforeExpand !== null && item.visualFocus === true
                } else if (!windowModel.isExpandedTransitioning && !windowModel.isExpanded) {
                    const item = regular.focusBeforeExpand
                    regular.focusBeforeExpand = null
                    if (item && item.visible)
                        item.forceActiveFocus(regular.ringBeforeExpand ? Qt.TabFocusReason : Qt.OtherFocusReason)
                }
            }
        }
        // Whether `item` lies in this layout.
        function holds(item) {
            for (let i = item; i; i = i.parent)
                if (i === regular)
                    return true
            return false
        }
        sourceComponent: ColumnLayout {
            spacing: 0
            RowLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                spacing: 0

                Loader {
                    objectName: "sidebarSlot"
                    Layout.preferredWidth: 220
                    Layout.minimumWidth: 220
                    Layout.maximumWidth: 220
                    Layout.fillHeight: true
                    sourceComponent: GlassSidebar { mainModel: windowModel }
                }

                CinematicContentArea {
                    id: contentArea
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.minimumWidth: 0
                    mainModel: windowModel
                }

                Loader {
                    objectName: "playerPanelSlot"
                    Layout.preferredWidth: 340
                    Layout.minimumWidth: 340
                    Layout.maximumWidth: 340
                    Layout.fillHeight: true
                    sourceComponent: CinematicPlayerPanel { mainModel: windowModel }
                }
            }

            CinematicBottomBar {
                objectName: "bottomBar"
                Layout.fillWidth: true
                okTextKey: windowModel.okTextKey
                onPrevious: windowModel.navigatePrevious()
                onNext: windowModel.navigateNext()
                onSelect: windowModel.activateFocusedItem()
                onPlay: windowModel.activateFocusedItem()
            }
        }
    }

    // Built once, over the frames after the view's first, and kept hidden
    // between expands, so that an expand only shows it. An expand that
    // comes before it is built finishes building it at once.
    Loader {
        id: expanded
        objectName: "expandedSlot"
        anchors.fill: parent
        z: 200
        asynchronous: !windowModel.isExpandedTransitioning && !windowModel.isExpanded
        visible: windowModel.isExpanded || opacity > 0
        opacity: windowModel.isExpanded ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 200; easing.type: Easing.InOutQuad } }
        sourceComponent: ExpandedPlayerOverlay { mainModel: windowModel }
    }

    // Above everything in this view. The PIN overlay itself belongs to the
    // app window (it must cover the start screen too), so this stays empty.
    Item {
        objectName: "pinSlot"
        anchors.fill: parent
        z: 9999
    }

    MainSheet {
        objectName: "settingsSheet"
        shown: windowModel.showSettings
        onDismissed: windowModel.showSettings = false
        content: SettingsView {
            onResetDone: settingsResetAlert.inform(Lang.localized("settings.reset_title"),
                                                   Lang.localized("settings.reset_message"))
        }
    }
    // Confirms a settings reset once the sheet has closed.
    SettingsAlert { id: settingsResetAlert; objectName: "settingsResetAlert" }
    MainSheet {
        objectName: "seriesSheet"
        shown: windowModel.showEpisodePicker
        // Built while the series screen is up, so that an opening only fills it.
        keepContent: NavigationState.selectedTab === ContentTab.Series
        onDismissed: windowModel.closeEpisodePicker()
        content: SeriesDetailSheet { seriesId: windowModel.episodePickerSeriesId }
    }
    MainSheet {
        objectName: "catchupSheet"
        shown: windowModel.showCatchupDetail
        onDismissed: windowModel.closeCatchupDetail()
        content: CatchupDetailSheet { channelId: windowModel.catchupChannelId; onDismissed: windowModel.closeCatchupDetail() }
    }
}
