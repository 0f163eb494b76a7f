import QtQuick
import Kalvane

// One programme of the chosen day; past and airing ones play from the archive.
Item {
    id: row
    objectName: "catchupProgramRow"
    required property int index
    required property string title
    required property string description
    required property string startText
    required property string endText
    required property string status
    required property bool playable
    property color accent
    property color separator
    property color secondary
    signal activated()
    readonly property bool live: status === "live"
    readonly property bool past: status === "past"
    height: 60
    opacity: playable ? 1 : 0.7

    Rectangle {
        anchors.fill: parent
        anchors.topMargin: 2
        anchors.bottomMargin: 2
        radius: 6
        color: hover.hovered && row.playable ? (EPGTheme.dark ? Qt.rgba(1, 1, 1, 0.06) : EPGTheme.controlBackgroundColor)
                                             : "transparent"
    }
    Row {
        x: 4
        anchors.verticalCenter: parent.verticalCenter
        spacing: 12
        Column {
            width: 50
            spacing: 2
            anchors.verticalCenter: parent.verticalCenter
            Text {
                textFormat: Text.PlainText
                text: row.startText
                font.pixelSize: 14
                font.bold: true
                color: row.live ? row.accent : (EPGTheme.dark ? "white" : EPGTheme.labelColor)
            }
            Text {
                textFormat: Text.PlainText
                text: row.endText
                font.pixelSize: 11
                color: row.secondary
            }
        }
        Rectangle {
            width: 3; height: 44; radius: 1.5
            anchors.verticalCenter: parent.verticalCenter
            color: row.live ? EPGTheme.red : (row.past ? EPGTheme.alpha(row.accent, 0.5)
                                                       : (EPGTheme.dark ? EPGTheme.alpha(EPGTheme.grey, 0.2) : EPGTheme.quaternaryLabelColor))
        }
        Column {
            width: row.width - 4 - 50 - 12 - 3 - 12 - 60 - 12
            spacing: 3
            anchors.verticalCenter: parent.verticalCenter
            Text {
                width: parent.width
                elide: Text.ElideRight
                maximumLineCount: 1
                textFormat: Text.PlainText
                text: row.title
                font.pixelSize: 13
                font.weight: Font.Medium
                color: EPGTheme.dark ? "white" : EPGTheme.labelColor
            }
            Text {
                visible: row.description.length > 0
                width: parent.width
                elide: Text.ElideRight
                maximumLineCount: 1
                textFormat: Text.PlainText
                text: row.description
                font.pixelSize: 11
                color: EPGTheme.alpha(row.secondary, 0.7)
            }
        }
    }
    Item {
        anchors.right: parent.right
        anchors.rightMargin: 4
        width: 60
        height: parent.height
        Row {
            anchors.centerIn: parent
            spacing: 4
            visible: row.live
            Rectangle { width: 6; height: 6; radius: 3; color: EPGTheme.red; anchors.verticalCenter: parent.verticalCenter }
            Text {
                textFormat: Text.PlainText
                text: Lang.revision, Lang.localized("catchup.live_badge")
                font.pixelSize: 10
                font.bold: true
                color: EPGTheme.red
            }
        }
        TintedIcon {
            anchors.centerIn: parent
            visible: row.past && !row.live
            symbol: "play.circle.fill"
            size: 22
            color: EPGTheme.alpha(row.accent, hover.hovered ? 1 : 0.6)
        }
        Text {
            anchors.centerIn: parent
            visible: !row.past && !row.live
            textFormat: Text.PlainText
            text: Lang.revision, Lang.localized("catchup.upcoming")
            font.pixelSize: 10
            color: EPGTheme.alpha(row.secondary, 0.5)
        }
    }
    Rectangle {
        x: 80
        anchors.bottom: parent.bottom
        width: parent.width - 80
        height: 1
        color: row.separator
    }
    HoverHandler { id: hover }
    TapHandler { enabled: row.playable; onTapped: row.activated() }
}
