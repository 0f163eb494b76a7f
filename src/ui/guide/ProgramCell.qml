import QtQuick
import Kalvane

// One programme block: title, start time when wide enough, live progress.
// The row handles the pointer and the tooltip for its cells.
Item {
    id: cellItem
    objectName: "epgCell"
    property int programIndex: -1
    property string title
    property string startText
    property int status: 0
    property bool titleMuted: false
    property real progress: 0
    property color accent
    property Gradient liveFill
    property bool hovered: false
    readonly property bool live: status === 1
    readonly property bool past: status === 2
    scale: hovered ? 1.02 : 1

    // The live parts are plain items that hide rather than loaders: a hidden
    // item adds nothing to the scene, and re-binding a slot makes nothing.
    // Live glow below the body.
    Rectangle {
        visible: cellItem.live
        anchors.fill: parent
        anchors.topMargin: 2
        anchors.bottomMargin: -4
        z: -1
        radius: 8
        color: EPGTheme.alpha(cellItem.accent, 0.25)
    }
    Rectangle {
        id: body
        objectName: cellItem.live ? "epgLiveCell" : ""
        anchors.fill: parent
        radius: 6
        clip: cellItem.live
        color: cellItem.past ? (EPGTheme.dark ? Qt.rgba(0, 0, 0, 0.35) : Qt.rgba(0, 0, 0, 0.06))
                             : (EPGTheme.dark ? Qt.rgba(1, 1, 1, 0.1) : Qt.rgba(0, 0, 0, 0.07))
        gradient: cellItem.live ? cellItem.liveFill : null
        border.width: cellItem.live ? 1.5 : 0.5
        border.color: cellItem.live ? EPGTheme.alpha(cellItem.accent, 0.8)
                                    : (EPGTheme.dark ? Qt.rgba(1, 1, 1, 0.05) : Qt.rgba(0, 0, 0, 0.08))
        // Live progress.
        Rectangle {
            visible: cellItem.live && cellItem.progress > 0
            height: parent.height
            width: parent.width * cellItem.progress
            color: EPGTheme.alpha(cellItem.accent, 0.22)
            Rectangle { anchors.right: parent.right; width: 2; height: parent.height; color: cellItem.accent }
        }
    }
    Text {
        id: titleText
        x: 10
        y: 4
        width: Math.max(0, cellItem.width - 14)
        textFormat: Text.PlainText
        text: cellItem.title
        elide: Text.ElideRight
        maximumLineCount: 1
        font.pixelSize: 11
        font.weight: cellItem.live ? Font.Bold : Font.Medium
        color: cellItem.past ? EPGTheme.secondaryText : EPGTheme.primaryText
    }
    Text {
        x: 10
        y: titleText.y + titleText.height + 3
        visible: cellItem.width > 100
        textFormat: Text.PlainText
        // Laid out only where it shows.
        text: visible ? cellItem.startText : ""
        font.pixelSize: 9
        font.family: "monospace"
        color: cellItem.live ? cellItem.accent : EPGTheme.secondaryText
    }
}
