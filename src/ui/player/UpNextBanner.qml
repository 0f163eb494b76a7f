import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Shapes
import Kalvane

// The next episode's offer over the bottom of the video: countdown ring,
// "Ep. N: title", cancel and play now. The countdown belongs to the player;
// every place the video can be shows this banner while the video is there.
// Narrow places put the buttons under the title instead of beside it.
Item {
    id: banner
    objectName: "upNextBanner"
    // The video is in this place.
    property bool here: true
    readonly property bool shown: here && offer.shown
    readonly property bool compact: width < 420
    readonly property color purple: Qt.rgba(0.8, 0.4, 1.0, 1)
    readonly property alias offer: offer

    UpNextOffer { id: offer }

    implicitHeight: box.height + 12
    visible: opacity > 0
    opacity: shown ? 1 : 0
    Behavior on opacity { NumberAnimation { duration: 300; easing.type: Easing.OutCubic } }

    Rectangle {
        id: box
        anchors { left: parent.left; right: parent.right; leftMargin: 12; rightMargin: 12 }
        y: banner.shown ? 0 : 30
        Behavior on y { NumberAnimation { duration: 400; easing.type: Easing.OutBack; easing.overshoot: 0.6 } }
        height: grid.implicitHeight + 24
        radius: 12
        color: Qt.rgba(0.12, 0.12, 0.16, 0.88)

        GridLayout {
            id: grid
            anchors { fill: parent; leftMargin: 16; rightMargin: 16; topMargin: 12; bottomMargin: 12 }
            columns: banner.compact ? 2 : 4
            columnSpacing: 14
            rowSpacing: 10

            Item {
                id: ring
                objectName: "countdownRing"
                Layout.preferredWidth: 40
                Layout.preferredHeight: 40
                property real fraction: offer.ring
                Behavior on fraction { NumberAnimation { duration: 1000; easing.type: Easing.Linear } }
                Shape {
                    anchors.fill: parent
                    ShapePath {
                        strokeColor: Qt.rgba(1, 1, 1, 0.2)
                        strokeWidth: 3
                        fillColor: "transparent"
                        PathAngleArc { centerX: 20; centerY: 20; radiusX: 18.5; radiusY: 18.5; startAngle: 0; sweepAngle: 360 }
                    }
                    ShapePath {
                        strokeColor: banner.purple
                        strokeWidth: 3
                        fillColor: "transparent"
                        capStyle: ShapePath.FlatCap
                        PathAngleArc {
                            centerX: 20; centerY: 20; radiusX: 18.5; radiusY: 18.5
                            startAngle: -90
                            sweepAngle: 360 * ring.fraction
                        }
                    }
                }
                Text {
                    anchors.centerIn: parent
                    text: offer.countdown
                    font.pixelSize: 13
                    font.bold: true
                    color: "white"
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Text {
                    objectName: "upNextLabel"
                    Layout.fillWidth: true
                    text: Lang.revision, Lang.localized("series.next_episode_label")
                    textFormat: Text.PlainText
                    font.pixelSize: 10
                    font.weight: Font.Medium
                    color: Qt.rgba(1, 1, 1, 0.6)
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Text {
                    objectName: "upNextTitle"
                    Layout.fillWidth: true
                    text: offer.episodeText
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                    color: "white"
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }

            RowLayout {
                // Narrow: a row of its own under the title, at the right.
                Layout.columnSpan: 2
                Layout.alignment: Qt.AlignRight | Qt.AlignVCenter
                spacing: 10
                AbstractButton {
                    objectName: "cancelAutoplayButton"
                    focusPolicy: Qt.NoFocus
                    leftPadding: 10; rightPadding: 10; topPadding: 6; bottomPadding: 6
                    contentItem: Text {
                        text: Lang.revision, Lang.localized("series.cancel_autoplay")
                        textFormat: Text.PlainText
                        font.pixelSize: 11
                        color: Qt.rgba(1, 1, 1, 0.7)
                    }
                    background: Rectangle { radius: 8; color: Qt.rgba(1, 1, 1, 0.12) }
                    onClicked: offer.cancel()
                }
                AbstractButton {
                    objectName: "playNextButton"
                    focusPolicy: Qt.NoFocus
                    leftPadding: 12; rightPadding: 12; topPadding: 6; bottomPadding: 6
                    contentItem: Row {
                        spacing: 5
                        TintedIcon { anchors.verticalCenter: parent.verticalCenter; symbol: "play.fill"; size: 10; color: "black" }
                        Text {
                            text: Lang.revision, Lang.localized("series.play_now")
                            textFormat: Text.PlainText
                            font.pixelSize: 11
                            font.weight: Font.DemiBold
                            color: "black"
                        }
                    }
                    background: Rectangle { radius: 8; color: banner.purple }
                    onClicked: offer.playNow()
                }
            }
        }
    }
}
