import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Dialogs
import Kalvane

// The add-server sheet for Xtream, Stalker and M3U servers.
Item {
    id: sheet
    objectName: "addServerForm"
    signal done()
    // Return in any field does what the main button does.
    function submit() { if (model.addEnabled) model.add() }
    readonly property bool stalker: model.serverType === "stalker"
    readonly property alias model: model
    // The keyboard starts in the first field, so that typing fills the form at once.
    Component.onCompleted: nameField.forceActiveFocus()

    AddServerModel {
        id: model
        objectName: "addServerModel"
        onFinished: sheet.done()
    }

    // Tab may land on a field scrolled out of sight.
    ScrollIntoView { flickable: scroll.contentItem }

    DialogFocusReturn { dialog: fileDialog }
    FileDialog {
        id: fileDialog
        objectName: "playlistFileDialog"
        title: Lang.revision, Lang.localized("addserver.choose_file_title")
        nameFilters: ["Playlists (*.m3u *.m3u8)", "All files (*)"]
        currentFolder: App.homeFolder()
        onVisibleChanged: if (visible) Qt.callLater(() => { DialogLook.settle(parentWindow, Theme.surfaceRaised); DialogLook.takeKeyboard(parentWindow) })
        onAccepted: model.chooseLocalFile(selectedFile)
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // Header
        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 18
            Text {
                text: Lang.revision, Lang.localized("addserver.title")
                textFormat: Text.PlainText
                color: Theme.text
                font.pixelSize: 20
                font.bold: true
            }
            Item { Layout.fillWidth: true }
            AbstractButton {
                objectName: "addSheetClose"
                implicitWidth: 24; implicitHeight: 24
                onClicked: sheet.done()
                FocusRing { radius: 14 }
                contentItem: TintedIcon { symbol: "xmark.circle.fill"; size: 22; color: Theme.textSecondary }
            }
        }
        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: ScreenPalette.hairline(Theme.dark, 0.12) }

        // Kind selector
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: kindColumn.implicitHeight + 20
            color: Theme.dark ? Qt.rgba(1, 1, 1, 0.04) : Qt.rgba(0, 0, 0, 0.03)
            Column {
                id: kindColumn
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.margins: 18
                anchors.verticalCenter: parent.verticalCenter
                spacing: 10
                Text {
                    text: Lang.revision, Lang.localized("addserver.server_type")
                    textFormat: Text.PlainText
                    color: Theme.text
                    font.pixelSize: 14
                    font.bold: true
                }
                Rectangle {
                    width: parent.width
                    height: 32
                    radius: 8
                    color: ScreenPalette.hairline(Theme.dark, 0.06)
                    Row {
                        anchors.fill: parent
                        anchors.margins: 2
                        spacing: 2
                        Repeater {
                            model: [["xtream", "Xtream"], ["stalker", "Stalker"], ["m3u", "M3U"]]
                            delegate: AbstractButton {
                                required property var modelData
                                objectName: "kind_" + modelData[0]
                                width: (parent.width - 4) / 3
                                height: parent.height
                                readonly property bool selected: model.serverType === modelData[0]
                                onClicked: model.serverType = modelData[0]
                                // Inside the segment, and white on the blue of the chosen one.
                                FocusRing { inset: 2; radius: 5; border.color: parent.selected ? "white" : Theme.accent }
                                background: Rectangle {
                                    radius: 6
                                    color: parent.selected ? ScreenPalette.blue : "transparent"
                                    Behavior on color { ColorAnimation { duration: 120 } }
                                }
                                contentItem: Text {
                                    text: modelData[1]
                                    textFormat: Text.PlainText
                                    horizontalAlignment: Text.AlignHCenter
                                    verticalAlignment: Text.AlignVCenter
                                    color: parent.selected ? "white" : Theme.text
                                    font.pixelSize: 13
                                    font.weight: Font.DemiBold
                                }
                            }
                        }
                    }
                }
            }
        }

        ScrollView {
            id: scroll
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: availableWidth
            clip: true

            Column {
                width: scroll.availableWidth
                topPadding: 20
                bottomPadding: 20
                spacing: 20

                // Server information
                Column {
                    x: 18
                    width: parent.width - 36
                    spacing: 10
                    Text {
                        text: Lang.revision, Lang.localized("addserver.server_info")
                        textFormat: Text.PlainText
                        color: Theme.text
                        font.pixelSize: 14
                        font.bold: true
                    }
                    SheetField {
                        error: model.nameError
                        SheetTextField {
                            id: nameField
                            objectName: "nameField"
                            width: parent.width
                            placeholderText: Lang.revision, Lang.localized("addserver.name_placeholder")
                            text: model.name
                            onTextEdited: model.name = text
                            onAccepted: sheet.submit()
                            invalid: model.nameError.length > 0
                        }
                    }
                    Row {
                        visible: model.showDefaultToggle
                        spacing: 10
                        ToggleSwitch {
                            id: defaultSwitch
                            objectName: "defaultSwitch"
                            FocusRing {}
                            checked: model.isDefault
                            onToggled: model.isDefault = checked
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: Lang.revision, Lang.localized("addserver.set_default")
                            textFormat: Text.PlainText
                            color: Theme.text
                            font.pixelSize: 13
                        }
                    }
                }

                // Kind block
                Column {
                    x: 18
                    width: parent.width - 36
                    spacing: 12
                    Text {
                        text: Lang.revision, Lang.localized(model.serverType === "stalker" ? "addserver.section_stalker"
                                                            : model.serverType === "m3u" ? "addserver.section_m3u"
                                                            : "addserver.section_xtream")
                        textFormat: Text.PlainText
                        color: Theme.text
                        font.pixelSize: 14
                        font.bold: true
                    }

                    // Xtream and M3U: the address
                    SheetField {
                        visible: model.serverType !== "stalker"
                        caption: Lang.revision, Lang.localized(model.serverType === "m3u" ? "addserver.m3u_url_label"
                                                               : "addserver.server_url_required")
                        error: model.urlError
                        Row {
                            width: parent.width
                            spacing: 8
                            SheetTextField {
                                objectName: "urlField"
                                width: parent.width - (chooseFile.visible ? chooseFile.width + 8 : 0)
                                placeholderText: model.serverType === "m3u" ? (Lang.revision, Lang.localized("addserver.m3u_url_hint"))
                                                                            : "http://provider.example:8080"
                                text: model.url
                                onTextEdited: model.url = text
                                onAccepted: sheet.submit()
                                invalid: model.urlError.length > 0
                            }
                            SheetButton {
                                id: chooseFile
                                objectName: "chooseFileButton"
                                visible: model.serverType === "m3u"
                                anchors.verticalCenter: parent.verticalCenter
                                sidePadding: 12
                                text: Lang.revision, Lang.localized("addserver.choose_file")
                                tint: ScreenPalette.blue
                                onClicked: if (model.canPickFiles()) fileDialog.open()
                            }
                        }
                    }
                    Text {
                        visible: model.isLocalFile
                        text: Lang.revision, Lang.localized("addserver.local_file")
                        textFormat: Text.PlainText
                        color: ScreenPalette.green
                        font.pixelSize: 11
                    }

                    // Stalker: portal and MAC
                    SheetField {
                        visible: model.serverType === "stalker"
                        caption: Lang.revision, Lang.localized("addserver.portal_url_required")
                        error: model.portalError
                        SheetTextField {
                            objectName: "portalField"
                            width: parent.width
                            placeholderText: "http://portal.example/c/"
                            text: model.portalURL
                            onTextEdited: model.portalURL = text
                            onAccepted: sheet.submit()
                            invalid: model.portalError.length > 0
                        }
                    }
                    SheetField {
                        visible: model.serverType === "stalker"
                        caption: Lang.revision, Lang.localized("addserver.mac_required")
                        error: model.macError
                        SheetTextField {
                            objectName: "macField"
                            width: parent.width
                            placeholderText: "00:1A:79:XX:XX:XX"
                            font.capitalization: Font.AllUppercase
                            text: model.macAddress
                            onTextEdited: model.macAddress = text
                            onAccepted: sheet.submit()
                            invalid: model.macError.length > 0
                        }
                    }

                    // Login
                    Rectangle {
                        visible: model.serverType !== "xtream"
                        width: parent.width; height: 1
                        color: ScreenPalette.hairline(Theme.dark, 0.12)
                    }
                    Text {
                        visible: model.serverType !== "xtream"
                        text: Lang.revision, Lang.localized(model.serverType === "m3u" ? "addserver.optional_auth" : "addserver.optional_fields")
                        textFormat: Text.PlainText
                        color: Theme.textSecondary
                        font.pixelSize: 12
                    }
                    SheetField {
                        visible: model.serverType === "stalker"
                        caption: Lang.revision, Lang.localized("addserver.server_url_optional")
                        error: model.serverType === "stalker" ? model.urlError : ""
                        SheetTextField {
                            objectName: "serverUrlField"
                            width: parent.width
                            placeholderText: "http://server.example"
                            text: model.url
                            onTextEdited: model.url = text
                            onAccepted: sheet.submit()
                            invalid: model.serverType === "stalker" && model.urlError.length > 0
                        }
                    }
                    SheetField {
                        caption: model.serverType === "xtream" ? (Lang.revision, Lang.localized("addserver.username_required")) : ""
                        SheetTextField {
                            objectName: "usernameField"
                            width: parent.width
                            placeholderText: Lang.revision, Lang.localized(model.serverType === "xtream" ? "addserver.enter_username"
                                                                           : "addserver.username_optional")
                            text: model.username
                            onTextEdited: model.username = text
                            onAccepted: sheet.submit()
                        }
                    }
                    SheetBanner {
                        objectName: "secretStoreBanner"
                        width: parent.width
                        visible: text.length > 0 && model.serverType !== "m3u"
                        text: ServerManager.secretStoreError
                        tone: "warning"
                    }
                    SheetField {
                        caption: model.serverType === "xtream" ? (Lang.revision, Lang.localized("addserver.password_required")) : ""
                        SheetTextField {
                            objectName: "passwordField"
                            width: parent.width
                            echoMode: TextInput.Password
                            placeholderText: Lang.revision, Lang.localized(model.serverType === "xtream" ? "addserver.enter_password"
                                                                           : "addserver.password_optional")
                            text: model.password
                            onTextEdited: model.password = text
                            onAccepted: sheet.submit()
                        }
                    }
                }
            }
        }

        // The outcome stays in view above the buttons, however far the form
        // is scrolled.
        Column {
            Layout.fillWidth: true
            Layout.leftMargin: 18
            Layout.rightMargin: 18
            Layout.topMargin: visible ? 10 : 0
            Layout.bottomMargin: visible ? 10 : 0
            visible: addError.text.length > 0 || addSuccess.text.length > 0
            spacing: 8
            SheetBanner {
                id: addError
                objectName: "addErrorBanner"
                width: parent.width
                text: model.errorMessage
                tone: "error"
            }
            SheetBanner {
                id: addSuccess
                objectName: "addSuccessBanner"
                width: parent.width
                text: model.showSuccess ? model.successMessage : ""
                tone: model.successTone
            }
        }

        // Footer
        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: ScreenPalette.hairline(Theme.dark, 0.12) }
        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 16
            SheetButton {
                objectName: "addCancel"
                text: Lang.revision, Lang.localized(model.added ? "general.done" : "general.cancel")
                tint: ScreenPalette.gray
                onClicked: sheet.done()
            }
            Item { Layout.fillWidth: true }
            BusyIndicator {
                visible: model.isTesting
                running: visible
                Layout.preferredWidth: 28
                Layout.preferredHeight: 28
                Layout.rightMargin: 20
            }
            SheetButton {
                objectName: "addConfirm"
                visible: !model.isTesting
                enabled: model.addEnabled
                filled: true
                sidePadding: 30
                text: Lang.revision, Lang.localized("addserver.add_button")
                tint: ScreenPalette.blue
                onClicked: model.add()
            }
        }
    }
}
