import QtQuick
import Kalvane

// How long a provider account still runs: a dot, the time left, the end
// date and a trial mark. Draws nothing unless `shown`.
Rectangle {
    id: badge
    property bool shown: false
    property string expiryText
    property string dateLine
    // "expired", "soon" or "ok"
    property string level: "ok"
    property bool isTrial: false
    readonly property color tint: ScreenPalette.levelColor(level)

    visible: shown
    implicitWidth: shown ? row.implicitWidth + 14 : 0
    implicitHeight: shown ? row.implicitHeight + 8 : 0
    radius: 6
    color: ScreenPalette.alpha(tint, 0.08)

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 4
        Rectangle {
            width: 5; height: 5; radius: 2.5
            color: badge.tint
            anchors.verticalCenter: parent.verticalCenter
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            Text {
                objectName: "expiryBadgeText"
                text: badge.expiryText
                textFormat: Text.PlainText
                color: badge.tint
                font.pixelSize: 11
                font.weight: Font.DemiBold
            }
            Text {
                visible: badge.dateLine.length > 0
                text: badge.dateLine
                textFormat: Text.PlainText
                color: Theme.textSecondary
                font.pixelSize: 10
            }
        }
        Rectangle {
            visible: badge.isTrial
            anchors.verticalCenter: parent.verticalCenter
            width: trial.implicitWidth + 8
            height: trial.implicitHeight + 2
            radius: 3
            color: ScreenPalette.alpha(ScreenPalette.orange, 0.2)
            Text {
                id: trial
                anchors.centerIn: parent
                text: Lang.revision, Lang.localized("expiry.trial")
                textFormat: Text.PlainText
                color: ScreenPalette.orange
                font.pixelSize: 9
                font.bold: true
            }
        }
    }
}
