import QtQuick
import QtQuick.Controls
import Kalvane

// Stand-in for the controls over the video until the player controls land;
// the real one keeps these properties. `closeAction`, when set, is a
// function the bar's close button calls (the expanded player passes its
// collapse; the detached window passes none).
Item {
    id: root
    objectName: "PlayerControlsOverlay"

    property real hideDelay: 3.0
    property real mouseMoveThreshold: 5
    property var subtitleFileTypes: ["srt", "vtt", "ass", "ssa", "sub"]
    property bool alwaysShowControls: false
    property var closeAction: null

    ToolButton {
        anchors { top: parent.top; right: parent.right; margins: 12 }
        visible: typeof root.closeAction === "function"
        text: "\u2715"
        onClicked: root.closeAction()
    }
}
