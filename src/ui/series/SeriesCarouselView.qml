import QtQuick
import Kalvane

// Stand-in until the series browser lands; the real view keeps these
// properties: mainModel, contentArea (`series`, chooseSeries(row),
// focusSeries(row)), accentColor.
StandInList {
    objectName: "SeriesCarouselView"
    required property MainWindowModel mainModel
    required property ContentAreaModel contentArea
    model: contentArea.series
    textRole: "title"
    onChosen: row => contentArea.chooseSeries(row)
    onFocused: row => contentArea.focusSeries(row)
}
