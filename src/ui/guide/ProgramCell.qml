import QtQuick
import QtQuick.Controls
import Kalvane

// One programme block: title, start time when wide enough, live progress.
Item {
    id: cellItem
    objectName: "epgCell"
    property var cell
    property color accent
    signal tapped()
    readonly property bool live: cell.status === 1
    readonly property bool past: cell.status === 2
    x: cell.x
    width: cell.width
    scale: hover.hovered ? 1.02 : 1
    Behavior on scale { SpringAnimation { spring: 3; damping: 0.6 } }

    // Live glow below the body: a soft gradient edge, no blur.
    Rectangle {
        visible: cellItem.live
        anchors.fill: parent
        anchors.topMargin: 2
        anchors.bottomMargin: -4
        radius: 8
        color: EPGTheme.alpha(cellItem.accent, 0.25)
    }
    Rectangle {
        id: body
        objectName: cellItem.live ? "epgLiveCell" : ""
        anchors.fill: parent
        radius: 6
        clip: true
        color: cellItem.past ? (EPGTheme.dark ? Qt.rgba(0, 0, 0, 0.35) : Qt.rgba(0, 0, 0, 0.06))
                             : (EPGTheme.dark ? Qt.rgba(1, 1, 1, 0.1) : Qt.rgba(0, 0, 0, 0.07))
        gradient: cellItem.live ? liveFill : null
        border.width: cellItem.live ? 1.5 : 0.5
        border.color: cellItem.live ? EPGTheme.alpha(cellItem.accent, 0.8)
                                    : (EPGTheme.dark ? Qt.rgba(1, 1, 1, 0.05) : Qt.rgba(0, 0, 0, 0.08))
        Gradient {
            id: liveFill
            GradientStop { position: 0.0; color: EPGTheme.alpha(cellItem.accent, 0.4) }
            GradientStop { position: 1.0; color: EPGTheme.alpha(cellItem.accent, 0.15) }
        }
        Rectangle {
            visible: cellItem.live && cellItem.cell.progress > 0
            width: parent.width * cellItem.cell.progress
            height: parent.height
            color: EPGTheme.alpha(cellItem.accent, 0.22)
            Rectangle { anchors.right: parent.right; width: 2; height: parent.height; color: cellItem.accent }
        }
        Column {
            x: 10
            y: 4
            width: parent.width - 14
            spacing: 3
            Text {
                width: parent.width
                textFormat: Text.PlainText
                text: cellItem.cell.title
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: 11
                font.weight: cellItem.live ? Font.Bold : Font.Medium
                color: cellItem.past ? EPGTheme.secondaryText : EPGTheme.primaryText
            }
            Text {
                visible: cellItem.width > 100
                textFormat: Text.PlainText
                text: cellItem.cell.startText
                font.pixelSize: 9
                font.family: "monospace"
                color: cellItem.live ? cellItem.accent : EPGTheme.secondaryText
            }
        }
    }
    HoverHandler { id: hover }
    TapHandler { onTapped: cellItem.tapped() }
    // Made only while hovered: one tooltip, not one per cell.
    Loader {
        active: hover.hovered
        sourceComponent: ToolTip {
            parent: cellItem
            visible: true
            delay: 600
            contentItem: Text {
                textFormat: Text.PlainText
                text: cellItem.cell.tooltip
                color: EPGTheme.primaryText
            }
            background: Rectangle { color: EPGTheme.surface; radius: 4; border.color: EPGTheme.border }
        }
    }
}
