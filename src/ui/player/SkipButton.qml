import QtQuick
import QtQuick.Controls
import Kalvane

// Jumps a number of seconds back (negative) or forward; does nothing on a
// live stream. A round hit area, dimmed while pressed.
AbstractButton {
    id: button
    property int seconds: 10
    property PlayerControlsModel controls
    objectName: "skip" + seconds
    implicitWidth: 36
    implicitHeight: 36
    focusPolicy: Qt.NoFocus
    Accessible.name: Lang.revision, Lang.format(seconds < 0 ? "player.skip_back" : "player.skip_forward", [Math.abs(seconds)])
    opacity: !enabled ? 0.35 : pressed ? 0.5 : 1

    // Only the circle takes the pointer.
    containmentMask: QtObject {
        function contains(point: point): bool {
            const dx = point.x - button.width / 2, dy = point.y - button.height / 2
            return dx * dx + dy * dy <= (button.width / 2) * (button.width / 2)
        }
    }

    contentItem: Item {
        TintedIcon {
            id: arrow
            anchors.horizontalCenter: parent.horizontalCenter
            y: 2
            symbol: button.seconds < 0 ? "gobackward" : "goforward"
            size: 18
            color: "white"
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.top: arrow.bottom
            anchors.topMargin: -2
            text: Math.abs(button.seconds)
            color: "white"
            font.pixelSize: 9
            font.bold: true
        }
    }
    onClicked: if (controls) controls.skip(seconds)
}
