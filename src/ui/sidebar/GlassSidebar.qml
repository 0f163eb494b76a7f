import QtQuick
import QtQuick.Controls
import Kalvane

// The left column of the main window: the server header, the four tabs, the
// categories of the selected tab, Settings and Quit.
Item {
    id: sidebar
    objectName: "GlassSidebar"
    required property MainWindowModel mainModel
    property SidebarModel model: SidebarModel {}
    readonly property bool dark: Theme.dark
    readonly property color dimText: dark ? Qt.rgba(1, 1, 1, 0.5) : Theme.textSecondary
    readonly property color dividerColor: dark ? Qt.rgba(1, 1, 1, 0.08) : Theme.separator
    // True while a tab change refills the rows in place: they show the new
    // tab at once, as new rows would, instead of fading their colours over.
    property bool switchingTab: false

    Connections {
        target: sidebar.model
        function onTabChanging() {
            sidebar.switchingTab = true
            categories.positionViewAtBeginning()
            Qt.callLater(() => sidebar.switchingTab = false)
        }
    }

    GlassBackground { anchors.fill: parent }

    component Divider: Rectangle {
        width: parent ? parent.width : 0
        height: 1
        color: sidebar.dividerColor
    }

    Column {
        id: top
        anchors { left: parent.left; right: parent.right; top: parent.top }

        // Header: back to the server screen, naming the connected server.
        AbstractButton {
            id: header
            objectName: "sidebarHeader"
            width: parent.width
            implicitHeight: headerRow.implicitHeight + 16
            onClicked: sidebar.model.showServers()
            HoverHandler { cursorShape: Qt.PointingHandCursor }
            FocusRing { inset: 3 }
            contentItem: Item {
                Row {
                    id: headerRow
                    anchors { left: parent.left; leftMargin: 14; right: parent.right; rightMargin: 14
                              verticalCenter: parent.verticalCenter }
                    spacing: 6
                    TintedIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        symbol: "chevron.left"; size: 10; color: sidebar.dimText
                    }
                    Text {
                        id: serversLabel
                        anchors.verticalCenter: parent.verticalCenter
                        text: Lang.revision, Lang.localized("server.servers")
                        textFormat: Text.PlainText
                        font.pixelSize: 11; font.weight: Font.Medium
                        color: sidebar.dimText
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        visible: sidebar.model.serverName.length > 0
                        text: "·"
                        textFormat: Text.PlainText
                        font.pixelSize: 11
                        color: sidebar.dark ? Qt.rgba(1, 1, 1, 0.3) : Qt.rgba(0, 0, 0, 0.3)
                    }
                    Text {
                        objectName: "serverName"
                        anchors.verticalCenter: parent.verticalCenter
                        visible: text.length > 0
                        width: Math.min(implicitWidth, headerRow.width - 16 - serversLabel.width - 24)
                        text: sidebar.model.serverName
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.pixelSize: 11; font.weight: Font.Medium
                        color: sidebar.dark ? Qt.rgba(1, 1, 1, 0.5) : Theme.textSecondary
                    }
                }
            }
        }
        Divider {}

        // The last load was cut short: what is missing, and why.
        Text {
            objectName: "loadIssue"
            visible: text.length > 0
            x: 14
            width: parent.width - 28
            topPadding: 6
            bottomPadding: 2
            text: SourceManager.loadIssue
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            maximumLineCount: 4
            elide: Text.ElideRight
            font.pixelSize: 11
            color: "#ff9f0a"
        }

        // Tabs.
        Item { width: 1; height: 8 }
        Column {
            x: 8
            width: parent.width - 16
            spacing: 4
            Repeater {
                model: [ContentTab.Live, ContentTab.Catchup, ContentTab.Movies, ContentTab.Series]
                delegate: SidebarTabButton {
                    required property int modelData
                    objectName: "tab_" + modelData
                    width: parent.width
                    tab: modelData
                    accentColor: sidebar.model.tabAccent(modelData)
                    isSelected: NavigationState.selectedTab === modelData
                    onClicked: sidebar.model.selectTab(modelData)
                }
            }
        }
        Item { width: 1; height: 8 }
        Divider {}
    }

    ListView {
        id: categories
        objectName: "categoryList"
        anchors { left: parent.left; right: parent.right; top: top.bottom; bottom: footer.top }
        clip: true
        spacing: 2
        topMargin: 8
        bottomMargin: 8
        leftMargin: 8
        rightMargin: 8
        boundsBehavior: Flickable.StopAtBounds
        // One Tab stop for the whole list: the arrows, the page keys, Home
        // and End move its current row, Return picks it.
        activeFocusOnTab: true
        keyNavigationEnabled: true
        readonly property int pageRows: Math.max(1, Math.floor(height / (36 + spacing)) - 1)
        // Coming in, the current row is the selected category.
        onActiveFocusChanged: if (activeFocus) currentIndex = Math.max(0, sidebar.model.selectedRow())
        function moveTo(row) {
            if (count > 0)
                currentIndex = Math.max(0, Math.min(count - 1, row))
        }
        Keys.onPressed: event => {
            switch (event.key) {
            case Qt.Key_Home: moveTo(0); break
            case Qt.Key_End: moveTo(count - 1); break
            case Qt.Key_PageUp: moveTo(currentIndex - pageRows); break
            case Qt.Key_PageDown: moveTo(currentIndex + pageRows); break
            case Qt.Key_Return:
            case Qt.Key_Enter:
                if (currentIndex >= 0)
                    sidebar.model.selectCategory(currentIndex)
                break
            default: return
            }
            event.accepted = true
        }
        // Only the rows in view are built; rows scrolled in come one by one.
        cacheBuffer: 0
        // Rows the list gains while at its top (the catalogue arriving) are
        // built over the next frames rather than all in one.
        CellStagger { id: rowStagger; view: categories }
        model: sidebar.model
        delegate: Item {
            id: cell
            required property int index
            required property var categoryId
            required property int itemCount
            required property string name
            required property string symbol
            required property bool isSelected
            required property bool isLocked
            required property bool isAdult
            width: categories.width - 16
            height: 22 + 14

            CellLoader {
                anchors.fill: parent
                staggered: rowStagger.active
                sourceComponent: CategoryRow {
                    readonly property var categoryId: cell.categoryId
                    objectName: "category_" + cell.name
                    name: cell.name
                    symbol: cell.symbol
                    isSelected: cell.isSelected
                    isLocked: cell.isLocked
                    isAdult: cell.isAdult
                    count: cell.itemCount
                    animated: !sidebar.switchingTab
                    accentColor: sidebar.model.accentColor
                    // The list takes the keyboard, not each row.
                    focusPolicy: Qt.NoFocus
                    onClicked: {
                        categories.currentIndex = cell.index
                        sidebar.model.selectCategory(cell.index)
                    }
                }
            }
            FocusRing {
                objectName: "categoryFocusRing"
                target: cell
                inset: -2
                shown: categories.activeFocus && cell.ListView.isCurrentItem
            }
        }
    }

    // Footer: Settings and Quit.
    Column {
        id: footer
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; bottomMargin: 60 }
        spacing: 4
        Divider {}
        Repeater {
            model: [{ key: "nav.settings", symbol: "gearshape", quit: false },
                    { key: "app.quit", symbol: "power", quit: true }]
            delegate: AbstractButton {
                id: footerButton
                required property var modelData
                objectName: modelData.quit ? "quitButton" : "settingsButton"
                width: footer.width
                implicitHeight: 32
                readonly property color tint: modelData.quit ? Qt.rgba(1, 0.23, 0.19, 0.7) : sidebar.dimText
                HoverHandler { cursorShape: Qt.PointingHandCursor }
                FocusRing { inset: 3 }
                onClicked: {
                    // Through the window's close, which asks first while
                    // anything records.
                    if (modelData.quit)
                        sidebar.Window.window ? sidebar.Window.window.close() : sidebar.model.quit()
                    else
                        sidebar.mainModel.showSettings = true
                }
                contentItem: Item {
                    Row {
                        anchors { left: parent.left; leftMargin: 16; verticalCenter: parent.verticalCenter }
                        spacing: 8
                        TintedIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            symbol: footerButton.modelData.symbol; size: 13; color: footerButton.tint
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: Lang.revision, Lang.localized(footerButton.modelData.key)
                            textFormat: Text.PlainText
                            font.pixelSize: footerButton.modelData.quit ? 13 : 11
                            color: footerButton.tint
                        }
                    }
                }
            }
        }
    }

    // Trailing edge line, tinted by the selected tab.
    Rectangle {
        anchors { right: parent.right; top: parent.top; bottom: parent.bottom }
        width: 1
        gradient: Gradient {
            GradientStop { position: 0; color: Qt.rgba(sidebar.model.accentColor.r, sidebar.model.accentColor.g,
                                                        sidebar.model.accentColor.b, 0.2) }
            GradientStop { position: 0.5; color: sidebar.dividerColor }
            GradientStop { position: 1; color: Qt.rgba(sidebar.model.accentColor.r, sidebar.model.accentColor.g,
                                                        sidebar.model.accentColor.b, 0.1) }
        }
    }
}
