import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kalvane

// The interface language; takes effect at once, no save needed.
SettingsSection {
    id: section
    objectName: "languageSection"
    title: "settings.language"
    icon: "globe"

    readonly property var languages: [{ label: "English", code: "en" }, { label: "Hrvatski", code: "hr" }]

    RowLayout {
        Layout.fillWidth: true
        Layout.topMargin: 8
        Layout.bottomMargin: 8
        Text {
            text: Lang.revision, Lang.localized("settings.language")
            textFormat: Text.PlainText
            font.pixelSize: 14
            color: Theme.text
        }
        Item { Layout.fillWidth: true }
        Row {
            objectName: "languagePicker"
            Layout.preferredWidth: 200
            Repeater {
                model: section.languages
                delegate: Button {
                    required property var modelData
                    required property int index
                    objectName: "language_" + modelData.code
                    width: 100
                    readonly property bool selected: SettingsManager.appLanguage === modelData.code
                    text: modelData.label
                    onClicked: SettingsManager.appLanguage = modelData.code
                    FocusRing {}
                    background: Rectangle {
                        radius: 6
                        color: parent.selected ? Theme.accent : Theme.surfaceRaised
                    }
                    contentItem: Text {
                        text: parent.text
                        textFormat: Text.PlainText
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        font.pixelSize: 13
                        color: parent.selected ? "white" : Theme.text
                    }
                }
            }
        }
    }
}
