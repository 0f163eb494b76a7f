import QtQuick
import QtQuick.Controls
import Kalvane

// One channel's programmes of the day; only cells near the visible range
// are shown, in slots the row keeps and re-binds as the range moves. The row
// takes the pointer for its cells: one hover, one tap and one tooltip per row
// rather than per cell. Its background lies under the grid's hour lines.
Item {
    id: rowItem
    objectName: "epgRow"
    required property int index
    property GuideGridModel grid
    property real viewX: 0
    property real viewWidth: 0
    signal tapped(int row, int index)
    // The keyboard's ring, over the cell it is on.
    property bool keyed: false
    property real keyX: 0
    property real keyWidth: 0
    readonly property color accent: EPGTheme.rowColor(index)
    readonly property int hoveredIndex: hover.hovered ? cellsModel.cellAt(hover.point.position.x) : -1
    // Shared by the live cells of the row.
    property Gradient liveFill: Gradient {
        GradientStop { position: 0.0; color: EPGTheme.alpha(rowItem.accent, 0.4) }
        GradientStop { position: 1.0; color: EPGTheme.alpha(rowItem.accent, 0.15) }
    }

    GuideRowCells {
        id: cellsModel
        grid: rowItem.grid
        row: rowItem.index
        viewX: rowItem.viewX
        viewWidth: rowItem.viewWidth
        step: rowItem.grid ? rowItem.grid.hourWidth : 200
    }

    Repeater {
        model: cellsModel
        // A free slot has no programme; a later programme is drawn above an
        // earlier one. Cells kept beside the view stay out of the scene until
        // they scroll in: every item in it costs on each scroll step.
        delegate: ProgramCell {
            visible: programIndex >= 0 && x < rowItem.viewX + rowItem.viewWidth && x + width > rowItem.viewX
            z: programIndex
            programIndex: model.programIndex
            x: model.cellX
            width: model.cellWidth
            title: model.title
            startText: model.startText
            status: model.status
            titleMuted: model.titleMuted
            progress: model.progress
            accent: rowItem.accent
            liveFill: rowItem.liveFill
            hovered: rowItem.hoveredIndex === programIndex
            height: rowItem.height - 6
            y: 3
        }
    }
    Rectangle {
        anchors.bottom: parent.bottom
        z: 100000
        width: parent.width
        height: 1
        color: EPGTheme.gridLine
    }
    Rectangle {
        objectName: "epgKeyRing"
        visible: rowItem.keyed
        z: 100001
        x: rowItem.keyX
        y: 1
        width: rowItem.keyWidth
        height: rowItem.height - 2
        radius: 7
        color: "transparent"
        // Light on dark, dark on light: it stands apart from every row's accent.
        border.width: 2.5
        border.color: EPGTheme.primaryText
    }
    HoverHandler { id: hover }
    TapHandler {
        id: tap
        onTapped: {
            const i = cellsModel.cellAt(tap.point.position.x)
            if (i >= 0)
                rowItem.tapped(rowItem.index, i)
        }
    }
    // Made only while a cell is hovered.
    Loader {
        active: rowItem.hoveredIndex >= 0
        sourceComponent: ToolTip {
            readonly property var info: cellsModel.cellInfo(rowItem.hoveredIndex)
            parent: rowItem
            x: Math.max(0, info.x || 0)
            y: rowItem.height
            visible: true
            delay: 600
            contentItem: Text {
                textFormat: Text.PlainText
                text: info.tooltip || ""
                color: EPGTheme.primaryText
            }
            background: Rectangle { color: EPGTheme.surface; radius: 4; border.color: EPGTheme.border }
        }
    }
}
