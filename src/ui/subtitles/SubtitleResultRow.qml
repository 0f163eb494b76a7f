import QtQuick
import QtQuick.Controls
import Kalvane

// One hit of the online subtitle search: language badge, file name,
// details, download button. The screen decides what a download does.
Rectangle {
    id: row
    property string fileName
    property string language
    property string badgeText
    property color badgeColor: ScreenPalette.gray
    property string downloadsText
    property string ratingText
    property bool isHD: false
    property bool isDownloading: false
    signal download()

    readonly property bool hovered: hover.hovered
    implicitHeight: 52
    radius: 8
    color: hovered ? ScreenPalette.alpha(ScreenPalette.blue, 0.06)
                   : ScreenPalette.hairline(Theme.dark, Theme.dark ? 0.04 : 0.03)
    border.width: 1
    border.color: hovered ? ScreenPalette.alpha(ScreenPalette.blue, 0.2) : ScreenPalette.alpha(ScreenPalette.gray, 0.1)
    Behavior on color { ColorAnimation { duration: 150; easing.type: Easing.InOutQuad } }
    HoverHandler { id: hover }

    Rectangle {
        id: badge
        objectName: "languageBadge"
        width: 32; height: 32; radius: 6
        anchors.left: parent.left; anchors.leftMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        color: row.badgeColor
        Text {
            anchors.centerIn: parent
            text: row.badgeText
            textFormat: Text.PlainText
            color: "white"
            font.bold: true
            font.family: "monospace"
            font.pixelSize: 12
        }
    }
    Column {
        anchors.left: badge.right; anchors.leftMargin: 10
        anchors.right: button.left; anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        spacing: 3
        Text {
            objectName: "resultFileName"
            width: parent.width
            text: row.fileName
            textFormat: Text.PlainText
            elide: Text.ElideMiddle
            color: Theme.text
            font.weight: Font.Medium
            font.pixelSize: 13
        }
        Row {
            spacing: 8
            Text {
                text: row.language
                textFormat: Text.PlainText
                color: Theme.textSecondary
                font.pixelSize: 11
            }
            Row {
                visible: row.downloadsText.length > 0
                spacing: 3
                TintedIcon { symbol: "arrow.down.circle"; size: 11; color: Theme.textSecondary }
                Text { objectName: "downloadsText"; text: row.downloadsText; textFormat: Text.PlainText; color: Theme.textSecondary; font.pixelSize: 11 }
            }
            Row {
                visible: row.ratingText.length > 0
                spacing: 3
                TintedIcon { symbol: "star.fill"; size: 11; color: ScreenPalette.yellow }
                Text { objectName: "ratingText"; text: row.ratingText; textFormat: Text.PlainText; color: Theme.textSecondary; font.pixelSize: 11 }
            }
            Rectangle {
                visible: row.isHD
                width: hd.implicitWidth + 8; height: hd.implicitHeight + 2; radius: 3
                color: ScreenPalette.alpha(ScreenPalette.blue, 0.1)
                Text { id: hd; anchors.centerIn: parent; text: "HD"; font.bold: true; font.pixelSize: 10; color: ScreenPalette.blue }
            }
        }
    }
    Item {
        id: button
        objectName: "downloadButton"
        width: 28; height: 28
        anchors.right: parent.right; anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        enabled: !row.isDownloading
        BusyIndicator { anchors.fill: parent; running: row.isDownloading; visible: row.isDownloading }
        TintedIcon {
            anchors.centerIn: parent
            visible: !row.isDownloading
            symbol: "arrow.down.circle.fill"; size: 22; color: ScreenPalette.blue
        }
        TapHandler { enabled: button.enabled; onTapped: row.download() }
    }
}
