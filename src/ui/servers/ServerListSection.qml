import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kalvane

// The saved servers: title and counts, layout switch, filter, test-all and
// add buttons, the test progress, and the list or grid of cards.
ColumnLayout {
    id: section
    property var vm
    spacing: 0

    // ---- Header ----
    RowLayout {
        Layout.fillWidth: true
        Layout.leftMargin: 24
        Layout.rightMargin: 24
        Layout.topMargin: 20
        Layout.bottomMargin: 12
        spacing: 8

        Column {
            spacing: 2
            Text {
                text: Lang.revision, Lang.localized("server.your_servers")
                textFormat: Text.PlainText
                color: Theme.text
                font.pixelSize: 18
                font.bold: true
            }
            Row {
                spacing: 4
                Text {
                    objectName: "countText"
                    text: section.vm.countText
                    textFormat: Text.PlainText
                    color: Theme.textSecondary
                    font.pixelSize: 12
                }
                Text {
                    visible: section.vm.availableCount >= 1
                    text: "•"
                    textFormat: Text.PlainText
                    color: ScreenPalette.alpha(Theme.textSecondary, 0.4)
                    font.pixelSize: 12
                }
                Text {
                    objectName: "availableText"
                    visible: section.vm.availableCount >= 1
                    text: section.vm.availableText
                    textFormat: Text.PlainText
                    color: ScreenPalette.alpha(ScreenPalette.green, 0.85)
                    font.pixelSize: 12
                }
            }
        }

        Item { Layout.fillWidth: true }

        // Layout switch
        Rectangle {
            implicitWidth: modeRow.implicitWidth + 4
            implicitHeight: modeRow.implicitHeight + 4
            radius: 7
            color: ScreenPalette.hairline(Theme.dark, 0.05)
            Row {
                id: modeRow
                anchors.centerIn: parent
                spacing: 2
                Repeater {
                    model: [["list", "list.bullet", "server.view_list"], ["grid", "square.grid.2x2", "server.view_grid"]]
                    delegate: AbstractButton {
                        required property var modelData
                        objectName: "viewMode_" + modelData[0]
                        readonly property bool selected: section.vm.viewMode === modelData[0]
                        width: 30; height: 26
                        hoverEnabled: true
                        ToolTip.visible: hovered
                        ToolTip.delay: 600
                        ToolTip.text: Lang.revision, Lang.localized(modelData[2])
                        onClicked: section.vm.viewMode = modelData[0]
                        FocusRing { inset: -2; radius: 7 }
                        background: Rectangle {
                            radius: 5
                            color: parent.selected ? ScreenPalette.alpha(ScreenPalette.blue, 0.3) : "transparent"
                            Behavior on color { ColorAnimation { duration: 200 } }
                        }
                        contentItem: Item {
                            TintedIcon {
                                anchors.centerIn: parent
                                symbol: modelData[1]
                                size: 13
                                color: parent.parent.selected ? "white" : Theme.textSecondary
                            }
                        }
                    }
                }
            }
        }

        Rectangle { implicitWidth: 1; implicitHeight: 20; color: ScreenPalette.hairline(Theme.dark, 0.1) }

        // Available-only filter
        AbstractButton {
            id: filterButton
            objectName: "availableFilter"
            readonly property color tint: section.vm.showOnlyAvailable ? ScreenPalette.green : Theme.textSecondary
            implicitWidth: filterRow.implicitWidth + 16
            implicitHeight: filterRow.implicitHeight + 10
            onClicked: section.vm.showOnlyAvailable = !section.vm.showOnlyAvailable
            FocusRing {}
            background: Rectangle {
                radius: 6
                color: section.vm.showOnlyAvailable ? ScreenPalette.alpha(ScreenPalette.green, 0.1) : ScreenPalette.hairline(Theme.dark, 0.05)
            }
            contentItem: Item {
                Row {
                    id: filterRow
                    anchors.centerIn: parent
                    spacing: 4
                    TintedIcon {
                        symbol: section.vm.showOnlyAvailable ? "line.3.horizontal.decrease.circle.fill" : "line.3.horizontal.decrease.circle"
                        size: 14
                        color: filterButton.tint
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Text {
                        text: Lang.revision, Lang.localized("server.available_filter")
                        textFormat: Text.PlainText
                        color: filterButton.tint
                        font.pixelSize: 12
                        font.weight: Font.Medium
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
            }
        }

        // Test all
        AbstractButton {
            id: testAllButton
            objectName: "testAllButton"
            enabled: section.vm.testAllEnabled
            implicitWidth: testRow.implicitWidth + 16
            implicitHeight: testRow.implicitHeight + 10
            onClicked: section.vm.testAll()
            FocusRing {}
            background: Rectangle { radius: 6; color: ScreenPalette.alpha(ScreenPalette.blue, 0.08) }
            contentItem: Item {
                Row {
                    id: testRow
                    anchors.centerIn: parent
                    spacing: 4
                    Item {
                        width: 14; height: 14
                        anchors.verticalCenter: parent.verticalCenter
                        BusyIndicator {
                            anchors.centerIn: parent
                            width: 20; height: 20
                            visible: section.vm.isLoadingTests
                            running: visible
                            scale: 0.7
                        }
                        TintedIcon {
                            anchors.fill: parent
                            visible: !section.vm.isLoadingTests
                            symbol: "bolt.circle"
                            size: 14
                            color: ScreenPalette.blue
                        }
                    }
                    Text {
                        text: Lang.revision, Lang.localized("server.test_all")
                        textFormat: Text.PlainText
                        color: ScreenPalette.blue
                        opacity: testAllButton.enabled ? 1 : 0.6
                        font.pixelSize: 12
                        font.weight: Font.Medium
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
            }
        }

        // Add
        AbstractButton {
            objectName: "listAddButton"
            implicitWidth: 28; implicitHeight: 28
            onClicked: section.vm.showingAddServer = true
            FocusRing {}
            background: Rectangle { radius: 6; color: ScreenPalette.alpha(ScreenPalette.blue, 0.08) }
            contentItem: Item { TintedIcon { anchors.centerIn: parent; symbol: "plus"; size: 13; color: ScreenPalette.blue } }
        }
    }

    // ---- Test progress ----
    Column {
        objectName: "testProgressBar"
        Layout.fillWidth: true
        Layout.leftMargin: 24
        Layout.rightMargin: 24
        Layout.bottomMargin: visible ? 12 : 0
        visible: section.vm.showTestProgress
        spacing: 6
        Rectangle {
            width: parent.width
            height: 3
            radius: 1.5
            color: ScreenPalette.hairline(Theme.dark, 0.1)
            Rectangle {
                width: parent.width * Math.max(0, Math.min(1, section.vm.testProgress))
                height: parent.height
                radius: 1.5
                color: ScreenPalette.blue
                Behavior on width { NumberAnimation { duration: 200 } }
            }
        }
        Text {
            objectName: "testProgressText"
            text: section.vm.testProgressMessage
            textFormat: Text.PlainText
            color: ScreenPalette.alpha(ScreenPalette.blue, 0.75)
            font.pixelSize: 11
        }
    }

    Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: ScreenPalette.hairline(Theme.dark, 0.1) }

    // ---- Cards ----
    // The list only makes the cards in view, so a long server list opens at once.
    Item {
        Layout.fillWidth: true
        Layout.fillHeight: true

        ListView {
            id: listLayout
            objectName: "serverListLayout"
            visible: section.vm.viewMode !== "grid"
            anchors.fill: parent
            clip: true
            topMargin: 12
            spacing: 4
            boundsBehavior: Flickable.StopAtBounds
            model: visible ? section.vm.cards : null
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
            delegate: Item {
                required property var model
                width: ListView.view.width
                height: card.height
                ServerCardListView {
                    id: card
                    x: 24
                    width: parent.width - 48
                    server: model
                    onConnectRequested: section.vm.connectToServer(model.serverId)
                    onTestRequested: section.vm.testServer(model.serverId)
                    onEditRequested: section.vm.editServer(model.serverId)
                    onDeleteRequested: section.vm.requestDelete(model.serverId)
                }
            }
            footer: visible ? listFooter : null
            Component {
                id: listFooter
                ServerListFooter {
                    width: listLayout.width
                    topPadding: 20
                    vm: section.vm
                }
            }
        }

        // The grid makes only the cards in view too. Its rows share one
        // height: that of the tallest card made so far, at least a plain one.
        ServerCardGridView {
            id: plainCard
            objectName: "serverCardMeasure"
            // Measured, never seen: hidden items drop out of the card's
            // column and would measure short.
            opacity: 0
            enabled: false
            width: gridLayout.cardWidth
            server: ({ name: "M", address: "M", isAvailable: true, statusText: "M", kindName: "M" })
        }

        GridView {
            id: gridLayout
            objectName: "serverGridLayout"
            readonly property real available: width - leftMargin - rightMargin
            readonly property int columns: Math.max(1, Math.floor((available + 10) / (180 + 10)))
            readonly property real cardWidth: Math.min(220, (available - (columns - 1) * 10) / columns)
            property real tallest: 0
            visible: section.vm.viewMode === "grid"
            anchors.fill: parent
            clip: true
            leftMargin: 24
            rightMargin: 24
            topMargin: 12
            cellWidth: cardWidth + 10
            cellHeight: Math.max(tallest, plainCard.implicitHeight) + 10
            boundsBehavior: Flickable.StopAtBounds
            model: visible ? section.vm.cards : null
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
            delegate: Item {
                required property var model
                width: gridLayout.cellWidth
                height: gridLayout.cellHeight
                ServerCardGridView {
                    width: gridLayout.cardWidth
                    height: implicitHeight
                    onImplicitHeightChanged: gridLayout.tallest = Math.max(gridLayout.tallest, implicitHeight)
                    Component.onCompleted: gridLayout.tallest = Math.max(gridLayout.tallest, implicitHeight)
                    server: model
                    onConnectRequested: section.vm.connectToServer(model.serverId)
                    onTestRequested: section.vm.testServer(model.serverId)
                    onEditRequested: section.vm.editServer(model.serverId)
                    onDeleteRequested: section.vm.requestDelete(model.serverId)
                }
            }
            footer: visible ? gridFooter : null
            Component {
                id: gridFooter
                // The footer spans the whole width, margins included.
                Item {
                    width: gridLayout.width - gridLayout.leftMargin
                    height: footerBody.height
                    ServerListFooter {
                        id: footerBody
                        x: -gridLayout.leftMargin
                        width: gridLayout.width
                        topPadding: 10
                        vm: section.vm
                    }
                }
            }
        }
    }
}
