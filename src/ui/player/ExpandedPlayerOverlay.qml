import QtQuick
import Kalvane

// Stand-in until the expanded player lands; the real one keeps the property mainModel.
Rectangle {
    objectName: "ExpandedPlayerOverlay"
    required property MainWindowModel mainModel
    color: "black"
}
