import QtQuick
import QtQuick.Controls
import Kalvane

// One channel's programmes of the day; only cells near the visible range exist.
Item {
    id: row
    objectName: "epgRow"
    required property int index
    property GuideGridModel grid
    property real x0: 0
    property real x1: 0
    signal tapped(int row, int index)
    readonly property color accent: EPGTheme.rowColor(index)
    readonly property var cells: grid ? (grid.revision, grid.cells(index, x0, x1)) : []

    Rectangle {
        anchors.fill: parent
        color: EPGTheme.dark ? Qt.rgba(0.06, 0.06, 0.06, 1) : Qt.rgba(0.97, 0.97, 0.97, 1)
    }
    Repeater {
        model: row.cells
        delegate: ProgramCell {
            required property var modelData
            cell: modelData
            accent: row.accent
            height: row.height - 6
            y: 3
            onTapped: row.tapped(row.index, modelData.index)
        }
    }
    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: EPGTheme.gridLine
    }
}
