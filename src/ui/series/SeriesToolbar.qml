import QtQuick
import Kalvane

// Stand-in until the series toolbar lands; the real one keeps these
// properties: mainModel, contentArea (`groupTitle`, `seriesSearchText`,
// ViewSettings.seriesViewMode), accentColor.
StandInToolbar {
    objectName: "SeriesToolbar"
    required property MainWindowModel mainModel
    required property ContentAreaModel contentArea
    title: contentArea.groupTitle
    count: contentArea.series.count
    searchText: contentArea.seriesSearchText
    onSearchEdited: text => contentArea.seriesSearchText = text
}
