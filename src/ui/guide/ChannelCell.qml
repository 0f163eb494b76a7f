import QtQuick
import Kalvane

// One cell of the channel column: logo (or initials), name, selection.
Item {
    id: cell
    objectName: "epgChannelCell"
    property GuideGridModel grid
    property int rowIndex: 0
    property bool selected: false
    signal tapped()
    readonly property var info: grid ? (grid.revision, grid.channelInfo(rowIndex)) : ({})
    readonly property string name: info.name || ""
    readonly property url logo: info.logo || ""
    readonly property string initials: info.initials || ""
    readonly property string channelId: info.channelId || ""
    readonly property color accent: EPGTheme.rowColor(rowIndex)
    clip: true

    Rectangle {
        anchors.fill: parent
        color: cell.selected ? EPGTheme.alpha(cell.accent, 0.18)
                             : (hover.hovered ? EPGTheme.shade(0.06, 0.04) : "transparent")
        Behavior on color { ColorAnimation { duration: 150 } }
    }
    Row {
        x: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
        Rectangle {
            width: 30; height: 30; radius: 5
            clip: true
            color: EPGTheme.alpha(cell.accent, 0.25)
            Text {
                anchors.centerIn: parent
                visible: logoImage.status !== Image.Ready
                textFormat: Text.PlainText
                text: cell.initials
                font.pixelSize: 10
                font.bold: true
                color: EPGTheme.primaryText
            }
            Image {
                id: logoImage
                anchors.fill: parent
                source: cell.logo
                asynchronous: true
                fillMode: Image.PreserveAspectFit
                sourceSize: Qt.size(60, 60)
                visible: status === Image.Ready
            }
        }
        Text {
            objectName: "epgChannelName"
            anchors.verticalCenter: parent.verticalCenter
            width: cell.width - 8 - 30 - 8 - 8 - (cell.selected ? 11 : 0)
            textFormat: Text.PlainText
            text: cell.name
            elide: Text.ElideRight
            maximumLineCount: 1
            font.pixelSize: 11
            font.weight: cell.selected ? Font.DemiBold : Font.Medium
            color: cell.selected ? EPGTheme.primaryText : EPGTheme.alpha(EPGTheme.primaryText, 0.8)
        }
    }
    Rectangle {
        visible: cell.selected
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        width: 3; height: 22; radius: 1.5
        color: cell.accent
    }
    Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: EPGTheme.gridLine }
    HoverHandler { id: hover }
    TapHandler { onTapped: cell.tapped() }
}
