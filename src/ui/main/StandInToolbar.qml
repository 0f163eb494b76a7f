import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kalvane

// Stand-in toolbar of the movie and series browsers: the group, a search
// field and the number of items shown.
Item {
    id: bar
    property string title: ""
    property string searchText: ""
    property int count: 0
    property color accentColor: Theme.accent
    signal searchEdited(string text)
    implicitHeight: 44

    RowLayout {
        anchors { fill: parent; leftMargin: 12; rightMargin: 12 }
        spacing: 12
        Text {
            text: bar.title
            textFormat: Text.PlainText
            color: Theme.text
            font.pixelSize: 15
            font.bold: true
            elide: Text.ElideRight
            Layout.maximumWidth: 240
        }
        Text {
            objectName: "standInCount"
            text: bar.count
            textFormat: Text.PlainText
            color: bar.accentColor
            font.pixelSize: 13
        }
        Item { Layout.fillWidth: true }
        TextField {
            objectName: "standInSearchField"
            Layout.preferredWidth: 240
            placeholderText: Lang.revision, Lang.localized("epg.search_channel")
            text: bar.searchText
            onTextEdited: bar.searchEdited(text)
        }
    }
}
