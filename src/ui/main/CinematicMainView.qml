import QtQuick
import Kalvane

// The main window of a connected user.
Rectangle {
    objectName: "cinematicMainView"
    color: Theme.background
}
