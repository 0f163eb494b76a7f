import QtQuick
import QtQuick.Controls
import Kalvane

// The app's on/off switch. On fills the track with the accent colour, so on
// and off tell apart at a glance in both themes; the stock track is two
// greys, which in the dark theme read alike. Tab shows the focus ring around
// the track, Space toggles.
Switch {
    id: control
    readonly property Item track: trackItem

    indicator: Rectangle {
        id: trackItem
        objectName: "switchTrack"
        implicitWidth: 46
        implicitHeight: 26
        x: control.text ? (control.mirrored ? control.width - width - control.rightPadding : control.leftPadding)
                        : control.leftPadding + (control.availableWidth - width) / 2
        y: control.topPadding + (control.availableHeight - height) / 2
        radius: height / 2
        opacity: control.enabled ? 1 : 0.5
        color: control.checked ? Theme.accent
                               : Theme.dark ? Qt.rgba(1, 1, 1, 0.18) : Qt.rgba(0, 0, 0, 0.14)
        border.width: control.checked ? 0 : 1
        border.color: Theme.dark ? Qt.rgba(1, 1, 1, 0.12) : Qt.rgba(0, 0, 0, 0.10)

        Rectangle {
            objectName: "switchHandle"
            readonly property real inset: 3
            width: parent.height - 2 * inset
            height: width
            radius: width / 2
            y: inset
            x: inset + control.visualPosition * (parent.width - width - 2 * inset)
            color: control.down ? "#E6E6EA" : "white"
            border.width: Theme.dark ? 0 : 1
            border.color: Qt.rgba(0, 0, 0, 0.12)
            Behavior on x {
                enabled: !control.down
                SmoothedAnimation { velocity: 200 }
            }
        }

        FocusRing { target: trackItem; shown: control.visualFocus; radius: trackItem.radius + 3 }
    }
}
