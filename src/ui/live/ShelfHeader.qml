import QtQuick
import Kalvane

// The bar above the shelf naming the focused channel, its programme now
// (with the live mark and a progress bar with a breathing glint) and next.
Item {
    id: header
    objectName: "shelfHeader"
    property var info: ({})
    property color accentColor: Theme.accent
    property var fillWidth: function(progress, track) { return progress * track }
    property var glintOffset: function(progress, track) { return 0 }
    readonly property bool hasCurrent: info.currentTitle !== undefined
    readonly property bool hasNext: info.nextTitle !== undefined
    readonly property bool airing: info.airing === true
    readonly property real progress: info.progress !== undefined ? info.progress : 0

    implicitHeight: Math.max(44, textColumn.implicitHeight) + 24

    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(Theme.surface.r, Theme.surface.g, Theme.surface.b, 0.8 * 0.7)
    }
    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: Qt.rgba(header.accentColor.r, header.accentColor.g, header.accentColor.b, 0.3)
    }

    Row {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 24
        anchors.rightMargin: 24
        anchors.topMargin: 12
        anchors.bottomMargin: 12
        spacing: 16

        CachedAsyncImage {
            id: headerLogo
            objectName: "shelfHeaderLogo"
            width: 44
            height: 44
            anchors.verticalCenter: parent.verticalCenter
            url: header.info.logo !== undefined ? header.info.logo : ""
            radius: 8
            placeholder: Rectangle {
                radius: 6
                color: Qt.rgba(header.accentColor.r, header.accentColor.g, header.accentColor.b, 0.3)
                Text {
                    anchors.centerIn: parent
                    text: header.info.initials !== undefined ? header.info.initials : ""
                    textFormat: Text.PlainText
                    font.pixelSize: 11
                    font.bold: true
                    color: "white"
                }
            }
        }

        Column {
            id: textColumn
            anchors.verticalCenter: parent.verticalCenter
            width: row.width - headerLogo.width - row.spacing * 2 - (header.hasNext ? nextColumn.width : 0)
            spacing: 4
            Text {
                objectName: "shelfHeaderName"
                width: parent.width
                text: header.info.name !== undefined ? header.info.name : ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: 15
                font.bold: true
                color: "white"
            }
            Row {
                visible: header.hasCurrent
                spacing: 6
                LiveBadge {
                    objectName: "shelfHeaderLive"
                    visible: header.airing
                    anchors.verticalCenter: parent.verticalCenter
                    fontSize: 8
                    hPadding: 4
                    radius: 2
                }
                Text {
                    text: header.hasCurrent ? header.info.currentTitle : ""
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                    color: header.accentColor
                }
                Text { text: "\u00B7"; color: Qt.rgba(1, 1, 1, 0.3); font.pixelSize: 12 }
                Text {
                    text: header.info.currentStart !== undefined ? header.info.currentStart : ""
                    textFormat: Text.PlainText
                    font.pixelSize: 11
                    color: Qt.rgba(1, 1, 1, 0.5)
                }
            }
            Item {
                id: track
                objectName: "shelfHeaderTrack"
                visible: header.hasCurrent
                width: parent.width
                height: 3
                Rectangle { anchors.fill: parent; radius: 1.5; color: Qt.rgba(1, 1, 1, 0.12) }
                Rectangle {
                    objectName: "shelfHeaderFill"
                    width: header.fillWidth(header.progress, track.width)
                    height: 3
                    radius: 1.5
                    color: header.accentColor
                }
                Rectangle {
                    id: glint
                    objectName: "shelfHeaderGlint"
                    x: header.glintOffset(header.progress, track.width)
                    width: 20
                    height: 3
                    radius: 1.5
                    color: "white"
                    opacity: header.airing ? 0.2 : 0
                    // The glint breathes while the programme airs.
                    SequentialAnimation on opacity {
                        running: header.airing && track.visible
                        loops: Animation.Infinite
                        NumberAnimation { from: 0.2; to: 0.6; duration: 1200; easing.type: Easing.InOutQuad }
                        NumberAnimation { from: 0.6; to: 0.2; duration: 1200; easing.type: Easing.InOutQuad }
                    }
                }
            }
        }

        Column {
            id: nextColumn
            visible: header.hasNext
            width: 160
            anchors.verticalCenter: parent.verticalCenter
            spacing: 3
            Text {
                anchors.right: parent.right
                text: (Lang.revision, Lang.localized("live.shelf.next"))
                font.pixelSize: 8
                font.bold: true
                color: Qt.rgba(1, 1, 1, 0.4)
            }
            Text {
                anchors.right: parent.right
                width: parent.width
                horizontalAlignment: Text.AlignRight
                text: header.hasNext ? header.info.nextTitle : ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: 11
                color: Qt.rgba(1, 1, 1, 0.7)
            }
            Text {
                anchors.right: parent.right
                text: header.info.nextStart !== undefined ? header.info.nextStart : ""
                textFormat: Text.PlainText
                font.pixelSize: 10
                color: Qt.rgba(header.accentColor.r, header.accentColor.g, header.accentColor.b, 0.7)
            }
        }
    }
}
