import QtQuick
import Kalvane

// Stand-in until the movie toolbar lands; the real one keeps these
// properties: mainModel, contentArea (movie search and filter state,
// `categoryMovies`, `movies.count`), accentColor.
StandInToolbar {
    objectName: "MovieCarouselToolbar"
    required property MainWindowModel mainModel
    required property ContentAreaModel contentArea
    title: contentArea.groupTitle
    count: contentArea.movies.count
    searchText: contentArea.movieSearchText
    onSearchEdited: text => contentArea.movieSearchText = text
}
