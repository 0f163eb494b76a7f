import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import Kalvane

// The player's compact subtitle settings: every control writes its key at
// once; other screens and the overlay follow through SubtitleStyle.
Rectangle {
    id: sheet
    signal closeRequested()
    width: 380; height: 560
    color: Theme.background
    readonly property color tint: Theme.dark ? Qt.rgba(1, 1, 1, 0.06) : Qt.rgba(0, 0, 0, 0.04)
    function tr(key) { return Lang.revision, Lang.localized(key) }

    // One row of a section: symbol, title, control.
    component SettingRow: RowLayout {
        property string symbol
        property string title
        default property alias control: slot.data
        Layout.fillWidth: true
        Layout.leftMargin: 12; Layout.rightMargin: 12
        Layout.topMargin: 9; Layout.bottomMargin: 9
        spacing: 8
        TintedIcon { symbol: parent.symbol; size: 13; color: ScreenPalette.blue; Layout.preferredWidth: 20 }
        Text { text: parent.title; color: Theme.text; font.pixelSize: 13; Layout.fillWidth: true; elide: Text.ElideRight }
        Row { id: slot; spacing: 6; Layout.minimumWidth: implicitWidth; Layout.preferredWidth: implicitWidth }
    }
    component Section: ColumnLayout {
        property string title
        default property alias rows: box.data
        Layout.fillWidth: true
        spacing: 6
        Text {
            text: parent.title; textFormat: Text.PlainText; color: Theme.textSecondary
            font.pixelSize: 11; font.weight: Font.DemiBold
            Layout.leftMargin: 12
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: box.implicitHeight
            radius: 10; color: sheet.tint; clip: true
            ColumnLayout { id: box; width: parent.width; spacing: 0 }
        }
    }

    DialogFocusReturn { dialog: folderDialog }
    FolderDialog {
        id: folderDialog
        currentFolder: App.homeFolder()
        acceptLabel: Lang.revision, Lang.localized("general.choose")
        rejectLabel: Lang.revision, Lang.localized("general.cancel")
        onVisibleChanged: if (visible) Qt.callLater(() => { DialogLook.settle(parentWindow, Theme.surfaceRaised); DialogLook.takeKeyboard(parentWindow) })
        onAccepted: SubtitleStyle.setGlobalSubtitleDirectoryUrl(selectedFolder)
    }
    ColorDialog {
        id: colorDialog
        // No ShowAlphaChannel option: the well has no opacity.
        selectedColor: SubtitleStyle.textColor
        onAccepted: SubtitleStyle.textColor = selectedColor
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 20; Layout.rightMargin: 20; Layout.topMargin: 14; Layout.bottomMargin: 14
            TintedIcon { symbol: "captions.bubble.fill"; size: 16; color: Theme.text }
            Text { text: sheet.tr("subtitle.settings.title"); color: Theme.text; font.bold: true; font.pixelSize: 14; Layout.fillWidth: true }
            ToolButton {
                objectName: "closeButton"
                icon.source: Icons.url("xmark.circle.fill"); icon.color: Theme.textSecondary
                onClicked: sheet.closeRequested()
            }
        }
        Rectangle { Layout.fillWidth: true; height: 1; color: Theme.separator }
        ScrollView {
            Layout.fillWidth: true; Layout.fillHeight: true
            contentWidth: availableWidth
            ColumnLayout {
                width: parent.width - 32
                x: 16
                spacing: 16
                Item { height: 0 }

                Section {
                    title: sheet.tr("subtitle.settings.local_section")
                    SettingRow {
                        symbol: "bolt.circle"; title: sheet.tr("subtitles.auto_load")
                        ToggleSwitch { objectName: "autoLoadSwitch"; checked: SubtitleStyle.autoLoad; onToggled: SubtitleStyle.autoLoad = checked }
                    }
                    SettingRow {
                        objectName: "folderRow"
                        visible: SubtitleStyle.autoLoad
                        symbol: "folder"; title: sheet.tr("subtitles.global_dir")
                        Text {
                            objectName: "folderName"
                            visible: SubtitleStyle.globalSubtitleDirectory.length > 0
                            text: SubtitleStyle.globalSubtitleDirectoryName
                            textFormat: Text.PlainText
                            color: Theme.textSecondary; font.pixelSize: 11; elide: Text.ElideMiddle
                            width: Math.min(implicitWidth, 90)
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        Button {
                            visible: SubtitleStyle.globalSubtitleDirectory.length > 0
                            flat: true; text: sheet.tr("general.clear"); font.pixelSize: 11
                            palette.buttonText: ScreenPalette.red
                            onClicked: SubtitleStyle.clearGlobalSubtitleDirectory()
                        }
                        Button { text: sheet.tr("player.browse"); font.pixelSize: 11; onClicked: folderDialog.open() }
                    }
                }

                Section {
                    title: sheet.tr("subtitle.settings.lang_section")
                    SettingRow {
                        symbol: "globe"; title: sheet.tr("subtitle.settings.preferred_lang")
                        ComboBox {
                            objectName: "languagePicker"
                            width: 140
                            model: SubtitleStyle.languages
                            textRole: "name"; valueRole: "code"
                            currentIndex: {
                                const list = SubtitleStyle.languages
                                for (let i = 0; i < list.length; ++i)
                                    if (list[i].code === SubtitleStyle.preferredLanguage)
                                        return i
                                return -1
                            }
                            onActivated: SubtitleStyle.preferredLanguage = currentValue
                        }
                    }
                    SettingRow {
                        symbol: "character.cursor.ibeam"; title: sheet.tr("subtitles.encoding")
                        ComboBox {
                            width: 140
                            model: SubtitleStyle.encodingOptions
                            currentIndex: SubtitleStyle.encodingIndex
                            onActivated: SubtitleStyle.encodingIndex = currentIndex
                        }
                    }
                }

                Section {
                    title: sheet.tr("subtitle.settings.display_section")
                    Item {
                        Layout.fillWidth: true; Layout.preferredHeight: 56
                        Layout.leftMargin: 12; Layout.rightMargin: 12; Layout.topMargin: 8; Layout.bottomMargin: 8
                        Rectangle { anchors.fill: parent; radius: 8; color: Qt.rgba(0, 0, 0, 0.75) }
                        Rectangle {
                            objectName: "previewBox"
                            anchors.centerIn: parent
                            width: preview.implicitWidth + 28; height: preview.implicitHeight + 16
                            radius: 6
                            color: Qt.rgba(0, 0, 0, SubtitleStyle.backgroundTransparent ? 0 : SubtitleStyle.sheetBackgroundOpacity)
                            Text {
                                id: preview
                                anchors.centerIn: parent
                                text: sheet.tr("subtitle.preview_sample")
                                font.pixelSize: Math.max(1, SubtitleStyle.fontSize / 2)
                                font.weight: Font.Medium
                                color: SubtitleStyle.textColor
                            }
                        }
                    }
                    SettingRow {
                        symbol: "textformat"; title: sheet.tr("subtitles.font")
                        ComboBox {
                            width: 140
                            model: SubtitleStyle.availableFonts
                            currentIndex: model.indexOf(SubtitleStyle.fontName)
                            onActivated: SubtitleStyle.fontName = currentText
                        }
                    }
                    SettingRow {
                        symbol: "textformat.size"
                        title: sheet.tr("subtitles.size") + " " + SubtitleStyle.fontSizeTitleValue
                        Slider {
                            objectName: "sizeSlider"
                            width: 120; from: 12; to: 48; stepSize: 2
                            value: SubtitleStyle.fontSize
                            onMoved: SubtitleStyle.fontSize = value
                        }
                    }
                    SettingRow {
                        symbol: "paintbrush.fill"; title: sheet.tr("subtitles.text_color")
                        Rectangle {
                            objectName: "colorWell"
                            width: 44; height: 22; radius: 4
                            color: SubtitleStyle.textColor
                            border.color: Theme.separator
                            TapHandler { onTapped: colorDialog.open() }
                        }
                    }
                    SettingRow {
                        symbol: "square.fill"; title: sheet.tr("subtitles.background")
                        ToggleSwitch {
                            objectName: "transparentSwitch"
                            checked: SubtitleStyle.backgroundTransparent
                            onToggled: SubtitleStyle.backgroundTransparent = checked
                            Accessible.name: sheet.tr("subtitles.transparent")
                        }
                    }
                    SettingRow {
                        objectName: "opacityRow"
                        visible: !SubtitleStyle.backgroundTransparent
                        symbol: "opacity"
                        title: sheet.tr("subtitles.opacity") + " " + SubtitleStyle.opacityTitleValue
                        Slider {
                            width: 120; from: 0.1; to: 1.0; stepSize: 0.1
                            value: SubtitleStyle.sheetBackgroundOpacity
                            onMoved: SubtitleStyle.backgroundOpacity = Math.round(value * 10) / 10
                        }
                    }
                }

                Button {
                    objectName: "resetButton"
                    Layout.alignment: Qt.AlignHCenter
                    Layout.bottomMargin: 8
                    flat: true
                    text: sheet.tr("settings.reset")
                    icon.source: Icons.url("arrow.counterclockwise"); icon.color: ScreenPalette.orange
                    palette.buttonText: ScreenPalette.orange
                    onClicked: SubtitleStyle.reset()
                }
            }
        }
    }
}
