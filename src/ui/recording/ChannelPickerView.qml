import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kalvane

// Choose the channel of a schedule: the live channels of the loaded source,
// narrowed by a search text; a click chooses and closes.
Item {
    id: picker
    implicitWidth: 400
    implicitHeight: 500
    property alias selectedChannelName: pickerModel.selectedChannelName
    property ChannelPickerModel model: ChannelPickerModel { id: pickerModel }
    signal chosen(string name, string url, string id)
    signal closeRequested()

    Component.onCompleted: search.forceActiveFocus()
    Keys.onEscapePressed: closeRequested()
    Connections {
        target: picker.model
        function onChosen(name, url, id) { picker.chosen(name, url, id) }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 14
            Text {
                Layout.fillWidth: true
                text: Lang.revision, Lang.localized("sched.select_channel")
                textFormat: Text.PlainText
                color: Theme.text
                font.pixelSize: 15
                font.weight: Font.DemiBold
            }
            RecordingButton {
                objectName: "cancelButton"
                text: Lang.revision, Lang.localized("sched.cancel")
                onClicked: picker.closeRequested()
            }
        }
        SheetTextField {
            id: search
            objectName: "searchField"
            Layout.fillWidth: true
            Layout.leftMargin: 14
            Layout.rightMargin: 14
            placeholderText: Lang.revision, Lang.localized("sched.search_channels")
            text: picker.model.searchText
            onTextEdited: picker.model.searchText = text
            Keys.onEscapePressed: picker.closeRequested()
        }
        Rectangle { Layout.fillWidth: true; Layout.topMargin: 8; height: 1; color: ScreenPalette.hairline(Theme.dark, 0.12) }
        ListView {
            objectName: "channelList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: picker.model
            reuseItems: true
            delegate: ItemDelegate {
                id: rowItem
                required property int index
                required property string name
                required property url logo
                required property bool isSelected
                width: ListView.view.width
                height: 44
                onClicked: picker.model.select(index)
                contentItem: RowLayout {
                    spacing: 10
                    Item {
                        width: 32; height: 32
                        Rectangle { anchors.fill: parent; radius: 4; color: Qt.rgba(0.5, 0.5, 0.5, 0.15) }
                        Image {
                            id: logoImage
                            anchors.fill: parent
                            source: rowItem.logo
                            fillMode: Image.PreserveAspectFit
                            asynchronous: true
                            sourceSize: Qt.size(64, 64)
                            visible: status === Image.Ready
                        }
                        TintedIcon {
                            anchors.centerIn: parent
                            visible: logoImage.status !== Image.Ready
                            symbol: "tv"
                            size: 18
                            color: Theme.textSecondary
                        }
                    }
                    Text {
                        Layout.fillWidth: true
                        text: rowItem.name
                        textFormat: Text.PlainText
                        color: Theme.text
                        font.pixelSize: 13
                        elide: Text.ElideRight
                    }
                    TintedIcon { visible: rowItem.isSelected; symbol: "checkmark"; size: 14; color: ScreenPalette.blue }
                }
            }
        }
    }
}
