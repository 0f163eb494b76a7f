import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kalvane

// The edit-server sheet for one saved server.
Item {
    id: sheet
    objectName: "editServerForm"
    property alias serverId: model.serverId
    signal done()
    // Return in any field does what the main button does.
    function submit() { if (model.saveEnabled) model.save() }
    readonly property alias model: model
    // The keyboard starts in the first field.
    Component.onCompleted: nameField.forceActiveFocus()

    // Tab may land on a field scrolled out of sight.
    ScrollIntoView { flickable: scroll.contentItem }

    EditServerModel {
        id: model
        objectName: "editServerModel"
        onFinished: sheet.done()
    }

    component SectionTitle: Text {
        textFormat: Text.PlainText
        color: Theme.text
        font.pixelSize: 14
        font.bold: true
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 18
            Text {
                text: Lang.revision, Lang.localized("editserver.title")
                textFormat: Text.PlainText
                color: Theme.text
                font.pixelSize: 20
                font.bold: true
            }
            Item { Layout.fillWidth: true }
            AbstractButton {
                objectName: "editSheetClose"
                implicitWidth: 24; implicitHeight: 24
                onClicked: sheet.done()
                FocusRing { radius: 14 }
                contentItem: TintedIcon { symbol: "xmark.circle.fill"; size: 22; color: Theme.textSecondary }
            }
        }
        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: ScreenPalette.hairline(Theme.dark, 0.12) }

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

                Column {
                    x: 18
                    width: parent.width - 36
                    spacing: 10
                    SectionTitle { text: Lang.revision, Lang.localized("editserver.server_info") }
                    SheetTextField {
                        id: nameField
                        objectName: "editName"
                        width: parent.width
                        placeholderText: Lang.revision, Lang.localized("editserver.name")
                        text: model.name
                        onTextEdited: model.name = text
                        onAccepted: sheet.submit()
                    }
                    SheetField {
                        error: model.urlError
                        SheetTextField {
                            objectName: "editUrl"
                            width: parent.width
                            placeholderText: Lang.revision, Lang.localized("editserver.url")
                            text: model.url
                            onTextEdited: model.url = text
                            onAccepted: sheet.submit()
                            invalid: model.urlError.length > 0
                        }
                    }
                    Row {
                        spacing: 10
                        ToggleSwitch {
                            objectName: "editDefault"
                            FocusRing {}
                            checked: model.isDefault
                            onToggled: model.isDefault = checked
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: Lang.revision, Lang.localized("editserver.set_default")
                            textFormat: Text.PlainText
                            color: Theme.text
                            font.pixelSize: 13
                        }
                    }
                }

                Column {
                    x: 18
                    width: parent.width - 36
                    spacing: 8
                    SectionTitle {
                        text: Lang.revision, Lang.localized(model.serverType === "stalker" ? "editserver.section_stalker"
                                                            : model.serverType === "m3u" ? "editserver.section_m3u"
                                                            : "editserver.section_xtream")
                    }
                    SheetField {
                        visible: model.serverType === "stalker"
                        error: model.macError
                        SheetTextField {
                            objectName: "editMac"
                            width: parent.width
                            placeholderText: Lang.revision, Lang.localized("editserver.mac")
                            font.capitalization: Font.AllUppercase
                            text: model.macAddress
                            onTextEdited: model.macAddress = text
                            onAccepted: sheet.submit()
                            invalid: model.macError.length > 0
                        }
                    }
                    SheetField {
                        visible: model.serverType === "stalker"
                        error: model.portalError
                        SheetTextField {
                            objectName: "editPortal"
                            width: parent.width
                            placeholderText: Lang.revision, Lang.localized("editserver.portal")
                            text: model.portalURL
                            onTextEdited: model.portalURL = text
                            onAccepted: sheet.submit()
                            invalid: model.portalError.length > 0
                        }
                    }
                    SheetTextField {
                        objectName: "editUsername"
                        width: parent.width
                        placeholderText: Lang.revision, Lang.localized(model.serverType === "xtream" ? "editserver.username"
                                                                       : "editserver.username_optional")
                        text: model.username
                        onTextEdited: model.username = text
                        onAccepted: sheet.submit()
                    }
                    SheetButton {
                        objectName: "changePassword"
                        visible: !model.showPasswordField
                        text: Lang.revision, Lang.localized("editserver.change_password")
                        tint: ScreenPalette.blue
                        sidePadding: 14
                        onClicked: model.changePassword()
                    }
                    SheetBanner {
                        objectName: "secretStoreBanner"
                        width: parent.width
                        visible: text.length > 0 && model.serverType !== "m3u"
                        text: ServerManager.secretStoreError
                        tone: "warning"
                    }
                    SheetTextField {
                        objectName: "editPassword"
                        visible: model.showPasswordField
                        width: parent.width
                        echoMode: TextInput.Password
                        placeholderText: Lang.revision, Lang.localized(model.serverType === "xtream" ? "editserver.new_password"
                                                                       : "editserver.new_password_optional")
                        text: model.password
                        onTextEdited: model.password = text
                        onAccepted: sheet.submit()
                    }
                }

                SheetBanner {
                    objectName: "editBanner"
                    x: 18
                    width: parent.width - 36
                    text: model.message
                    tone: model.messageTone
                }
            }
        }

        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: ScreenPalette.hairline(Theme.dark, 0.12) }
        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 16
            spacing: 10
            SheetButton {
                text: Lang.revision, Lang.localized("editserver.cancel")
                tint: ScreenPalette.gray
                onClicked: sheet.done()
            }
            SheetButton {
                objectName: "editTest"
                text: Lang.revision, Lang.localized("editserver.test")
                tint: ScreenPalette.orange
                enabled: !model.isTesting && model.isFormValid
                onClicked: model.testConnection()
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
                objectName: "editSave"
                visible: !model.isTesting
                enabled: model.saveEnabled
                filled: true
                sidePadding: 30
                text: Lang.revision, Lang.localized("editserver.save")
                tint: ScreenPalette.blue
                onClicked: model.save()
            }
        }
    }
}
