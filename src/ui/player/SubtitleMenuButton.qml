import QtQml
import QtQuick
import QtQuick.Controls
import Kalvane

// The captions button: green with an embedded track, blue with a file,
// white otherwise; the badge names the file's language or "EMB". Its menu
// turns subtitles on and off, picks files and embedded tracks, searches,
// clears, and opens the two subtitle sheets (through the model's signals).
Item {
    id: root
    objectName: "SubtitleMenuButton"
    // Its menu is up: the bar that hosts it stays.
    readonly property bool menuOpen: menu.visible
    property SubtitleMenuModel model
    property PlayerControlsModel controls
    implicitWidth: 44
    implicitHeight: 44

    readonly property color tint: model && model.state === "embedded" ? "#30D158"
                                : model && model.state === "file" ? "#0A84FF" : "white"
    readonly property color backdrop: model && model.state === "embedded" ? Qt.rgba(0.19, 0.82, 0.35, 0.15)
                                    : model && model.state === "file" ? Qt.rgba(0.04, 0.52, 1, 0.15)
                                    : Qt.rgba(1, 1, 1, 0.2)

    AbstractButton {
        id: face
        objectName: "subtitleFace"
        anchors.fill: parent
        // Tab reaches it; Return or Space opens the menu on its first entry.
        focusPolicy: Qt.TabFocus
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()
        FocusRing { radius: 11 }
        Accessible.name: Lang.revision, Lang.localized("player.subtitles")
        background: Rectangle { radius: 8; color: root.backdrop }
        contentItem: Item {
            Row {
                anchors.centerIn: parent
                spacing: 4
                TintedIcon {
                    objectName: "subtitleSymbol"
                    anchors.verticalCenter: parent.verticalCenter
                    symbol: root.model ? root.model.symbol : "captions.bubble"
                    size: 14
                    color: root.tint
                }
                Rectangle {
                    objectName: "subtitleBadge"
                    visible: root.model && root.model.badgeKind !== "none"
                    anchors.verticalCenter: parent.verticalCenter
                    width: badgeText.implicitWidth + 8
                    height: badgeText.implicitHeight + 2
                    radius: 3
                    color: root.model && root.model.badgeKind === "embedded" ? Qt.rgba(0.19, 0.82, 0.35, 0.2)
                                                                             : Qt.rgba(0.04, 0.52, 1, 0.2)
                    Text {
                        id: badgeText
                        anchors.centerIn: parent
                        text: root.model ? root.model.badgeText : ""
                        textFormat: Text.PlainText
                        color: root.tint
                        font.pixelSize: 9
                        font.bold: true
                    }
                }
            }
        }
        onClicked: {
            menu.byKeys = face.visualFocus
            menu.openFrom(face)
            if (root.model)
                root.model.buttonClicked()
        }
    }

    ControlsMenu {
        id: menu
        objectName: "subtitleMenu"
        property bool byKeys: false
        onOpened: if (byKeys) currentIndex = 0
        FocusReturn { popup: menu }

        ControlsMenuItem {
            objectName: "subtitleEnable"
            text: Lang.revision, Lang.localized("player.subtitle_enable")
            checkmark: root.model ? root.model.isEnabled : false
            checkmarkTint: "#0A84FF"
            onTriggered: if (root.model) root.model.isEnabled = !root.model.isEnabled
        }
        MenuSeparator {}
        ControlsMenu {
            id: localMenu
            objectName: "subtitleLocalMenu"
            title: Lang.revision, Lang.localized("player.subtitle_local")
            ControlsMenuItem {
                objectName: "subtitleSearchFolder"
                shown: root.model ? root.model.hasURL : false
                enabled: root.model ? !root.model.isDiscovering : false
                symbol: "magnifyingglass"
                busy: root.model ? root.model.isDiscovering : false
                text: Lang.revision, Lang.localized(root.model && root.model.isDiscovering ? "player.subtitle_searching"
                                                    : "player.subtitle_search_folder")
                detail: root.model && root.model.searchResult === "none"
                        ? (Lang.revision, Lang.localized("player.subtitle_none_found")) : ""
                onTriggered: if (root.model) root.model.searchFolder()
            }
            ControlsMenuItem {
                objectName: "subtitleBrowse"
                shown: root.model ? root.model.hasURL : false
                symbol: "folder"
                text: Lang.revision, Lang.localized("player.subtitle_browse")
                onTriggered: if (root.model) root.model.browse()
            }
            MenuSeparator {
                visible: root.model ? root.model.localEntries.length > 0 : false
                height: visible ? implicitHeight : 0
            }
        }
        MenuSeparator {
            visible: root.model ? root.model.hasEmbedded : false
            height: visible ? implicitHeight : 0
        }
        ControlsMenu {
            id: embeddedMenu
            objectName: "subtitleEmbeddedMenu"
            title: Lang.revision, Lang.localized("player.subtitle_embedded")
            ControlsMenuItem {
                objectName: "subtitleDisableEmbedded"
                text: Lang.revision, Lang.localized("player.subtitle_disable")
                enabled: root.model ? root.model.canDisableEmbedded : false
                onTriggered: if (root.model) root.model.disableEmbedded()
            }
        }
        MenuSeparator {}
        ControlsMenuItem {
            objectName: "subtitleSearchOnline"
            symbol: "magnifyingglass.circle"
            text: Lang.revision, Lang.localized("player.subtitle_search_online")
            onTriggered: menu.whenClosed(() => { if (root.model) root.model.openOnlineSearch() })
        }
        MenuSeparator {}
        ControlsMenuItem {
            objectName: "subtitleClearAll"
            shown: root.model ? root.model.showClearAll : false
            symbol: "trash"
            destructive: true
            text: Lang.revision, Lang.localized("player.subtitle_clear_all")
            onTriggered: if (root.model) root.model.clearAll()
        }
        MenuSeparator {
            visible: root.model ? root.model.showClearAll : false
            height: visible ? implicitHeight : 0
        }
        ControlsMenuItem {
            objectName: "subtitleShortcutsTitle"
            enabled: false
            text: Lang.revision, Lang.localized("player.keyboard_shortcuts")
            detail: (Lang.revision, Lang.localized("player.shortcut_switch") + "\n" + Lang.localized("player.shortcut_toggle"))
        }
        MenuSeparator {}
        ControlsMenuItem {
            objectName: "subtitleSettings"
            symbol: "gear"
            text: Lang.revision, Lang.localized("player.subtitle_settings")
            onTriggered: menu.whenClosed(() => { if (root.model) root.model.openSettings() })
        }
    }

    // The embedded sub-menu is there only while the stream has tracks.
    Component.onCompleted: syncEmbeddedMenu()
    Connections {
        target: root.model
        function onChanged() { root.syncEmbeddedMenu() }
    }
    function syncEmbeddedMenu() {
        const wanted = root.model ? root.model.hasEmbedded : false
        for (let i = 0; i < menu.count; ++i) {
            const item = menu.itemAt(i)
            if (item && item.subMenu === embeddedMenu) {
                item.visible = wanted
                item.height = wanted ? item.implicitHeight : 0
            }
        }
    }

    Instantiator {
        model: root.model ? root.model.localEntries : []
        delegate: ControlsMenuItem {
            required property var modelData
            objectName: "subtitleLocal_" + modelData.name
            symbol: "captions.bubble.fill"
            tint: "#0A84FF"
            text: modelData.language
            detail: modelData.showName ? modelData.name : ""
            checkmark: modelData.checked
            checkmarkTint: "#0A84FF"
            onTriggered: {
                const id = modelData.id
                menu.whenClosed(() => { if (root.model) root.model.loadLocal(id) })
            }
        }
        onObjectAdded: (index, object) => localMenu.insertItem(3 + index, object)
        onObjectRemoved: (index, object) => localMenu.removeItem(object)
    }
    Instantiator {
        model: root.model ? root.model.embeddedEntries : []
        delegate: ControlsMenuItem {
            required property var modelData
            objectName: "subtitleEmbedded_" + modelData.index
            text: modelData.name
            checkmark: modelData.checked
            onTriggered: {
                const index = modelData.index
                menu.whenClosed(() => { if (root.model) root.model.chooseEmbedded(index) })
            }
        }
        onObjectAdded: (index, object) => embeddedMenu.insertItem(1 + index, object)
        onObjectRemoved: (index, object) => embeddedMenu.removeItem(object)
    }
}
