import QtQuick
import Kalvane

// Stand-in until the movie browser lands; the real view keeps these
// properties: mainModel, contentArea (`movies`, `categoryMovies`,
// chooseMovie(row), focusMovie(row), reportMovieDescription(text)), accentColor.
StandInList {
    objectName: "MovieGridView"
    required property MainWindowModel mainModel
    required property ContentAreaModel contentArea
    model: contentArea.movies
    textRole: "title"
    onChosen: row => contentArea.chooseMovie(row)
    onFocused: row => contentArea.focusMovie(row)
}
