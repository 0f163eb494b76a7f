import QtQuick
import Kalvane

// The REC badge, shown wherever the video or the app is while anything
// records, its dot pulsing; below it, for a while, why an instant recording
// could not start or broke off.
Column {
    id: badge
    property alias model: indicator
    spacing: 6
    visible: indicator.isRecording || indicator.errorText.length > 0

    RecordingIndicatorModel { id: indicator }

    Rectangle {
        objectName: "recordingBadge"
        visible: indicator.isRecording
        anchors.right: parent.right
        width: recRow.implicitWidth + 20
        height: recRow.implicitHeight + 10
        radius: 4
        // A dark backing under the red tint keeps the red legible over a
        // bright picture as well as a dark one.
        color: Qt.rgba(0.03, 0.01, 0.01, 0.92)
        Rectangle {
            objectName: "recordingBadgeTint"
            anchors.fill: parent
            radius: parent.radius
            color: Qt.rgba(1, 0.27, 0.23, 0.15)
            border.color: Qt.rgba(1, 0.27, 0.23, 0.4)
            border.width: 1
        }
        Row {
            id: recRow
            anchors.centerIn: parent
            spacing: 6
            Rectangle {
                id: recDot
                width: 8
                height: 8
                radius: 4
                color: "#FF453A"
                anchors.verticalCenter: parent.verticalCenter
                PulsingModifier { target: recDot }
            }
            Text {
                objectName: "recordingTime"
                text: indicator.badgeText
                textFormat: Text.PlainText
                color: "#FF453A"
                font.pixelSize: 11
                font.bold: true
                font.family: "monospace"
            }
        }
    }

    Rectangle {
        objectName: "recordingError"
        visible: indicator.errorText.length > 0
        anchors.right: parent.right
        width: Math.min(360, errorRow.implicitWidth + 20)
        height: errorRow.implicitHeight + 12
        radius: 6
        color: Qt.rgba(0.2, 0.02, 0.02, 0.85)
        border.color: Qt.rgba(1, 0.27, 0.23, 0.6)
        border.width: 1
        Row {
            id: errorRow
            x: 10
            anchors.verticalCenter: parent.verticalCenter
            spacing: 6
            TintedIcon { symbol: "exclamationmark.triangle.fill"; size: 12; color: "#FF453A"; anchors.verticalCenter: parent.verticalCenter }
            Text {
                objectName: "recordingErrorText"
                width: Math.min(implicitWidth, 300)
                text: indicator.errorText
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: "white"
                font.pixelSize: 11
                anchors.verticalCenter: parent.verticalCenter
            }
        }
        TapHandler { onTapped: indicator.dismissError() }
    }
}
