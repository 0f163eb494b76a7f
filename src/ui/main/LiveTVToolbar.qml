import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kalvane

// The bar above the channel browser: guide button, channel search, layout picker.
Item {
    id: toolbar
    objectName: "liveToolbar"
    required property MainWindowModel mainModel
    property color accentColor: Theme.accent
    readonly property alias model: toolbarModel
    implicitHeight: row.implicitHeight + 12

    LiveTVToolbarModel { id: toolbarModel; mainModel: toolbar.mainModel }

    RowLayout {
        id: row
        anchors { fill: parent; leftMargin: 10; rightMargin: 10; topMargin: 6; bottomMargin: 6 }
        spacing: 8

        AbstractButton {
            id: guideButton
            objectName: "guideButton"
            implicitWidth: 32
            implicitHeight: 32
            hoverEnabled: true
            // The help names the provider's category: plain text only.
            PlainToolTip {
                id: guideTip
                visible: guideButton.hovered
                text: toolbarModel.guideHelpText
            }
            onClicked: toolbarModel.openGuideOrAsk()
            FocusRing {}
            background: Rectangle {
                radius: 7
                color: Qt.rgba(Theme.background.r, Theme.background.g, Theme.background.b, 0.4)
                border.width: 1
                border.color: Theme.separator
            }
            contentItem: Item {
                TintedIcon {
                    anchors.centerIn: parent
                    symbol: "calendar"
                    size: 14
                    color: toolbarModel.epgReady ? "#34C759" : Theme.textSecondary
                }
                Rectangle {
                    objectName: "guideDot"
                    width: 6; height: 6; radius: 3
                    x: parent.width / 2 + 8 - 3; y: parent.height / 2 - 8 - 3
                    color: toolbarModel.epgReady ? "#34C759" : "gray"
                }
                BusyIndicator {
                    objectName: "guideSpinner"
                    visible: toolbarModel.isLoadingEPG
                    running: visible
                    width: 16; height: 16
                    x: parent.width / 2 + 8 - 8; y: parent.height / 2 - 8 - 8
                    scale: 0.5
                }
            }
        }

        Item { Layout.fillWidth: true }

        Rectangle {
            objectName: "searchBox"
            Layout.preferredWidth: 240
            implicitHeight: searchRow.implicitHeight + 10
            radius: 8
            color: Theme.dark ? Qt.rgba(1, 1, 1, 0.05) : Qt.rgba(0, 0, 0, 0.05)
            border.width: 1
            border.color: Theme.separator
            FocusRing { shown: searchField.activeFocus; inset: -2 }
            RowLayout {
                id: searchRow
                anchors { fill: parent; leftMargin: 8; rightMargin: 8; topMargin: 5; bottomMargin: 5 }
                spacing: 6
                TintedIcon { symbol: "magnifyingglass"; size: 11; color: Theme.textSecondary }
                TextField {
                    id: searchField
                    objectName: "channelSearchField"
                    Layout.fillWidth: true
                    placeholderText: Lang.revision, Lang.localized("epg.search_channel")
                    text: toolbarModel.searchText
                    onTextEdited: toolbarModel.searchText = text
                    // Escape empties a field with text; an empty one lets it pass on.
                    Keys.onEscapePressed: event => {
                        event.accepted = searchField.text.length > 0
                        if (event.accepted)
                            toolbarModel.clearSearch()
                    }
                    font.pixelSize: 12
                    color: Theme.text
                    placeholderTextColor: Theme.textSecondary
                    background: null
                    padding: 0
                }
                AbstractButton {
                    objectName: "clearSearchButton"
                    visible: toolbarModel.searchText.length > 0
                    implicitWidth: 14; implicitHeight: 14
                    onClicked: toolbarModel.clearSearch()
                    FocusRing { radius: 10 }
                    contentItem: TintedIcon { symbol: "xmark.circle.fill"; size: 11; color: Qt.rgba(Theme.textSecondary.r, Theme.textSecondary.g, Theme.textSecondary.b, 0.6) }
                    background: null
                }
            }
        }

        Rectangle {
            objectName: "layoutPicker"
            implicitWidth: picker.implicitWidth + 4
            implicitHeight: picker.implicitHeight + 4
            radius: 8
            color: Qt.rgba(Theme.background.r, Theme.background.g, Theme.background.b, 0.4)
            border.width: 1
            border.color: Theme.separator
            Row {
                id: picker
                anchors.centerIn: parent
                spacing: 2
                Repeater {
                    model: [{ mode: "tower", symbol: "square.stack.3d.up", help: "layout.tower" },
                            { mode: "shelf", symbol: "rectangle.grid.1x2", help: "layout.shelf" },
                            { mode: "grid", symbol: "square.grid.3x3", help: "layout.grid" }]
                    delegate: AbstractButton {
                        required property var modelData
                        readonly property bool current: toolbarModel.channelViewMode === modelData.mode
                        objectName: "layout_" + modelData.mode
                        implicitWidth: 28; implicitHeight: 28
                        hoverEnabled: true
                        ToolTip.visible: hovered
                        ToolTip.text: (Lang.revision, Lang.localized(modelData.help))
                        onClicked: toolbarModel.selectLayout(modelData.mode)
                        FocusRing { radius: 9 }
                        background: Rectangle {
                            radius: 6
                            color: parent.current ? Qt.rgba(toolbar.accentColor.r, toolbar.accentColor.g, toolbar.accentColor.b, 0.8)
                                                  : "transparent"
                        }
                        contentItem: Item {
                            TintedIcon {
                                anchors.centerIn: parent
                                symbol: modelData.symbol
                                size: 12
                                color: parent.parent.current ? "white" : Theme.textSecondary
                            }
                        }
                    }
                }
            }
        }
    }

    Dialog {
        id: alert
        objectName: "epgAlert"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        width: 380
        visible: toolbarModel.showEPGAlert
        title: Lang.revision, Lang.localized("epg.activate_title")
        onClosed: toolbarModel.showEPGAlert = false
        // The dialog follows the screen's theme (its default is light, and
        // the message's themed text would not read on it).
        palette.window: Theme.surface
        palette.windowText: Theme.text
        palette.button: Theme.surfaceRaised
        palette.buttonText: Theme.text
        palette.base: Theme.surface
        palette.text: Theme.text
        palette.highlight: Theme.accent
        palette.highlightedText: "white"
        palette.light: Theme.surfaceRaised
        palette.midlight: Theme.surfaceRaised
        palette.mid: Theme.textSecondary
        palette.dark: Theme.textSecondary
        contentItem: Text {
            text: Lang.revision, Lang.localized("epg.not_loaded_msg")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.text
        }
        footer: DialogButtonBox {
            Button {
                objectName: "epgLoadButton"
                text: Lang.revision, Lang.localized("epg.load_button")
                onClicked: toolbarModel.loadGuideAndOpen()
            }
            Button {
                text: Lang.revision, Lang.localized("general.cancel")
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
                onClicked: toolbarModel.cancelAlert()
            }
        }
    }
}
