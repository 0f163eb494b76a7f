import QtQuick

// Makes its target pulse without end from the moment it is shown: it grows
// to 1.3 times its size and fades to 60 % over `halfPeriod`, then returns.
// The layout space of the target does not change (only the drawing scales).
SequentialAnimation {
    id: pulse
    property Item target
    property int halfPeriod: 800
    running: target !== null && target.visible
    loops: Animation.Infinite
    ParallelAnimation {
        NumberAnimation { target: pulse.target; property: "scale"; from: 1.0; to: 1.3; duration: pulse.halfPeriod; easing.type: Easing.InOutQuad }
        NumberAnimation { target: pulse.target; property: "opacity"; from: 1.0; to: 0.6; duration: pulse.halfPeriod; easing.type: Easing.InOutQuad }
    }
    ParallelAnimation {
        NumberAnimation { target: pulse.target; property: "scale"; from: 1.3; to: 1.0; duration: pulse.halfPeriod; easing.type: Easing.InOutQuad }
        NumberAnimation { target: pulse.target; property: "opacity"; from: 0.6; to: 1.0; duration: pulse.halfPeriod; easing.type: Easing.InOutQuad }
    }
}
