import QtQuick
import QtQuick.Shapes
import Kalvane

// The next-episode offer along the bottom of the series sheet.
Rectangle {
    id: banner
    property color accent
    property int countdown: 5
    property real ring: 0
    property string episodeText
    signal cancel()
    signal playNow()

    height: row.implicitHeight + 28
    color: Qt.rgba(0.12, 0.12, 0.14, 0.88)

    Rectangle {
        anchors.top: parent.top
        width: parent.width
        height: 1
        color: Qt.rgba(banner.accent.r, banner.accent.g, banner.accent.b, 0.3)
    }

    Row {
        id: row
        anchors.verticalCenter: parent.verticalCenter
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        spacing: 16

        Item {
            width: 44
            height: 44
            Shape {
                anchors.fill: parent
                ShapePath {
                    strokeColor: Qt.rgba(1, 1, 1, 0.2)
                    strokeWidth: 3
                    fillColor: "transparent"
                    PathAngleArc { centerX: 22; centerY: 22; radiusX: 20; radiusY: 20; startAngle: 0; sweepAngle: 360 }
                }
                ShapePath {
                    strokeColor: banner.accent
                    strokeWidth: 3
                    fillColor: "transparent"
                    capStyle: ShapePath.FlatCap
                    PathAngleArc {
                        centerX: 22; centerY: 22; radiusX: 20; radiusY: 20
                        startAngle: -90
                        sweepAngle: 360 * banner.ring
                        Behavior on sweepAngle { NumberAnimation { duration: 1000; easing.type: Easing.Linear } }
                    }
                }
            }
            Text {
                anchors.centerIn: parent
                text: banner.countdown
                textFormat: Text.PlainText
                font.pixelSize: 14
                font.bold: true
                color: "white"
            }
        }

        Column {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 3
            width: row.width - 44 - cancelButton.width - playButton.width - 16 * 3
            Text {
                text: Lang.revision, Lang.localized("series.next_episode_label")
                textFormat: Text.PlainText
                font.pixelSize: 11
                font.weight: Font.Medium
                color: Qt.rgba(1, 1, 1, 0.6)
            }
            Text {
                width: parent.width
                text: banner.episodeText
                textFormat: Text.PlainText
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: "white"
                elide: Text.ElideRight
            }
        }

        Rectangle {
            id: cancelButton
            anchors.verticalCenter: parent.verticalCenter
            width: cancelText.implicitWidth + 24
            height: cancelText.implicitHeight + 12
            radius: 8
            color: Qt.rgba(1, 1, 1, 0.15)
            Text {
                id: cancelText
                anchors.centerIn: parent
                text: Lang.revision, Lang.localized("series.cancel_autoplay")
                textFormat: Text.PlainText
                font.pixelSize: 12
                font.weight: Font.Medium
                color: Qt.rgba(1, 1, 1, 0.7)
            }
            MouseArea { anchors.fill: parent; onClicked: banner.cancel() }
        }
        Rectangle {
            id: playButton
            anchors.verticalCenter: parent.verticalCenter
            width: playRow.implicitWidth + 28
            height: playRow.implicitHeight + 12
            radius: 8
            color: banner.accent
            Row {
                id: playRow
                anchors.centerIn: parent
                spacing: 6
                TintedIcon { symbol: "play.fill"; size: 11; color: "black"; anchors.verticalCenter: parent.verticalCenter }
                Text {
                    text: Lang.revision, Lang.localized("series.play_now")
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                    color: "black"
                }
            }
            MouseArea { anchors.fill: parent; onClicked: banner.playNow() }
        }
    }
}
