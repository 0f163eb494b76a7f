import QtQuick
import QtQuick.Layouts
import Kalvane

// The bar above the series carousel or grid: the group's name, the search,
// the carousel/grid switch and the number of all the source's series.
Item {
    id: toolbar
    objectName: "SeriesToolbar"
    required property MainWindowModel mainModel
    required property ContentAreaModel contentArea
    property color accentColor: Theme.accent
    implicitHeight: row.implicitHeight + 14

    ToolbarBackground { anchors.fill: parent }

    RowLayout {
        id: row
        anchors { fill: parent; leftMargin: 14; rightMargin: 14; topMargin: 7; bottomMargin: 7 }
        spacing: 8

        Text {
            objectName: "seriesGroupName"
            text: toolbar.contentArea.groupTitle
            textFormat: Text.PlainText
            maximumLineCount: 1
            elide: Text.ElideRight
            Layout.maximumWidth: 260
            font.pixelSize: 12
            font.weight: Font.DemiBold
            color: Theme.text
        }

        Rectangle {
            implicitWidth: 1
            implicitHeight: 16
            color: Qt.rgba(Theme.separator.r, Theme.separator.g, Theme.separator.b, 0.4)
        }

        ToolbarSearchField {
            objectName: "seriesSearchBox"
            fieldName: "seriesSearchField"
            placeholder: (Lang.revision, Lang.localized("filter.search"))
            text: toolbar.contentArea.seriesSearchText
            onEdited: text => toolbar.contentArea.seriesSearchText = text
            onCleared: toolbar.contentArea.seriesSearchText = ""
        }

        Item { Layout.fillWidth: true }

        // Any stored value but "grid" highlights the carousel.
        ViewModeSwitch {
            current: ViewSettings.seriesLayout
            accentColor: toolbar.accentColor
            onSelected: mode => ViewSettings.seriesViewMode = mode
        }

        Text {
            objectName: "seriesCount"
            text: String(SourceManager.seriesModel.count)
            textFormat: Text.PlainText
            font.pixelSize: 10
            color: Qt.rgba(Theme.textSecondary.r, Theme.textSecondary.g, Theme.textSecondary.b, 0.7)
        }
    }
}
