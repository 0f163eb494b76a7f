import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import Kalvane

// Where subtitles come from, the preferred language, how the overlay looks
// and the encoding; every change is stored at once.
SettingsSection {
    id: section
    objectName: "subtitlesSection"
    property SubtitleSettingsModel model
    property SettingsAlert alert
    title: "subtitles.title"
    icon: "captions.bubble"

    SettingsRow {
        objectName: "autoLoadRow"
        icon: "bolt.circle"
        title: "subtitles.auto_load"
        value: section.model.autoLoadText
        ToggleSwitch {
            objectName: "autoLoadSwitch"
            checked: section.model.autoLoad
            onToggled: section.model.autoLoad = checked
        }
    }
    SettingsRow {
        objectName: "folderRow"
        visible: section.model.autoLoad
        icon: "folder"
        title: "subtitles.global_dir"
        value: section.model.folderText
        Row {
            spacing: 8
            Button {
                objectName: "browseFolderButton"
                text: Lang.revision, Lang.localized("player.browse")
                onClicked: folderDialog.open()
            }
            Button {
                objectName: "clearFolderButton"
                visible: section.model.globalSubtitleDirectory.length > 0
                text: Lang.revision, Lang.localized("general.clear")
                palette.buttonText: Theme.danger
                onClicked: section.model.clearGlobalSubtitleDirectory()
            }
        }
    }
    Text {
        objectName: "folderCaption"
        visible: section.model.autoLoad && section.model.globalSubtitleDirectory.length > 0
        Layout.fillWidth: true
        Layout.leftMargin: 28
        Layout.bottomMargin: 8
        text: section.model.folderCaption
        textFormat: Text.PlainText
        elide: Text.ElideMiddle
        font.pixelSize: 10
        color: Theme.dark ? Qt.rgba(1, 1, 1, 0.3) : Qt.rgba(0, 0, 0, 0.3)
    }
    SettingsRow {
        objectName: "preferredLanguageRow"
        icon: "globe"
        title: "subtitle.settings.preferred_lang"
        SettingsPicker {
            width: 180
            model: section.model.languages.map(l => l.name)
            selectedIndex: section.model.preferredLanguageIndex
            onPicked: index => section.model.preferredLanguage = section.model.languages[index].code
        }
    }
    SettingsRow {
        objectName: "fontRow"
        icon: "textformat"
        title: "subtitles.font"
        value: section.model.fontName
        SettingsPicker {
            width: 180
            model: section.model.availableFonts
            selectedIndex: section.model.fontIndex
            onPicked: index => section.model.fontName = section.model.availableFonts[index]
        }
    }
    SettingsRow {
        objectName: "sizeRow"
        icon: "textformat.size"
        title: "subtitles.size"
        value: section.model.fontSizeText
        Row {
            Slider {
                width: 150
                from: 12
                to: 48
                stepSize: 2
                snapMode: Slider.SnapAlways
                value: section.model.fontSize
                onMoved: section.model.fontSize = value
            }
            Text {
                width: 30
                anchors.verticalCenter: parent.verticalCenter
                horizontalAlignment: Text.AlignRight
                text: section.model.fontSizeLabel
                font.pixelSize: 11
                color: Theme.text
            }
        }
    }
    SettingsRow {
        objectName: "textColorRow"
        icon: "paintbrush.fill"
        title: "subtitles.text_color"
        value: section.model.textColorHex
        Row {
            spacing: 8
            ColorWell {
                objectName: "textColorWell"
                color: section.model.textColor
                onClicked: { colorDialog.target = "text"; colorDialog.selectedColor = section.model.textColor; colorDialog.open() }
            }
            Button {
                objectName: "resetTextColorButton"
                FocusRing {}
                flat: true
                font.pixelSize: 11
                anchors.verticalCenter: parent.verticalCenter
                text: Lang.revision, Lang.localized("general.reset")
                onClicked: section.model.resetTextColor()
            }
        }
    }
    SettingsRow {
        objectName: "backgroundRow"
        icon: "square.fill"
        title: "subtitles.background"
        value: section.model.backgroundText
        Row {
            spacing: 8
            ToggleSwitch {
                objectName: "transparentSwitch"
                width: 80
                // Knob at the trailing edge, in line with the other rows' switches.
                indicator.x: width - indicator.width - rightPadding
                checked: section.model.backgroundTransparent
                onToggled: section.model.backgroundTransparent = checked
            }
            ColorWell {
                objectName: "backgroundColorWell"
                visible: !section.model.backgroundTransparent
                color: section.model.backgroundColor
                onClicked: {
                    colorDialog.target = "background"
                    colorDialog.selectedColor = section.model.backgroundColor
                    colorDialog.open()
                }
            }
        }
    }
    SettingsRow {
        objectName: "opacityRow"
        visible: !section.model.backgroundTransparent
        icon: "opacity"
        title: "subtitles.opacity"
        value: section.model.opacityText
        Row {
            Slider {
                width: 150
                from: 0.1
                to: 1.0
                stepSize: 0.1
                snapMode: Slider.SnapAlways
                value: section.model.backgroundOpacity
                onMoved: section.model.backgroundOpacity = Math.round(value * 10) / 10
            }
            Text {
                width: 40
                anchors.verticalCenter: parent.verticalCenter
                horizontalAlignment: Text.AlignRight
                text: section.model.opacityLabel
                font.pixelSize: 11
                color: Theme.text
            }
        }
    }
    SettingsRow {
        objectName: "encodingRow"
        icon: "character.cursor.ibeam"
        title: "subtitles.encoding"
        value: section.model.encodingDescription
        SettingsPicker {
            width: 180
            model: section.model.encodingNames
            selectedIndex: section.model.encodingIndex
            onPicked: index => section.model.encodingIndex = index
        }
    }
    SettingsRow {
        objectName: "previewRow"
        icon: "eye"
        title: "subtitles.preview"
        value: "subtitles.preview_desc"
        PillButton {
            objectName: "previewButton"
            text: Lang.revision, Lang.localized("subtitles.preview")
            onClicked: section.alert.inform(Lang.localized("subtitle.preview"), section.model.previewText())
        }
    }
    SettingsRow {
        objectName: "subtitleResetRow"
        icon: "arrow.counterclockwise"
        title: "subtitles.reset"
        value: "subtitles.reset_desc"
        PillButton {
            objectName: "subtitleResetButton"
            tint: Theme.warning
            text: Lang.revision, Lang.localized("general.reset")
            onClicked: {
                section.model.resetSubtitleSettings()
                section.alert.inform(Lang.localized("subtitle.reset_title"), Lang.localized("subtitle.reset_message"))
            }
        }
    }

    DialogFocusReturn { dialog: folderDialog }
    DialogFocusReturn { dialog: colorDialog }
    FolderDialog {
        id: folderDialog
        objectName: "subtitleFolderDialog"
        title: Lang.revision, Lang.localized("subtitle.select_directory")
        currentFolder: section.model.moviesFolder
        acceptLabel: Lang.revision, Lang.localized("general.choose")
        rejectLabel: Lang.revision, Lang.localized("general.cancel")
        onVisibleChanged: if (visible) Qt.callLater(() => { DialogLook.settle(parentWindow, Theme.surfaceRaised); DialogLook.takeKeyboard(parentWindow) })
        onAccepted: section.model.setGlobalSubtitleDirectoryUrl(selectedFolder)
    }
    ColorDialog {
        id: colorDialog
        objectName: "subtitleColorDialog"
        property string target
        // No alpha channel: picked colours are opaque.
        onAccepted: {
            if (target === "text")
                section.model.textColor = selectedColor
            else
                section.model.backgroundColor = selectedColor
        }
    }
}
