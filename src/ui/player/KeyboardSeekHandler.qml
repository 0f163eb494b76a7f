import QtQuick
import Kalvane

// Arrow and bracket keys while the bar shows: seeking and speed. It holds
// the focus whenever the bar shows; keys that are not ours go on.
Item {
    id: root
    objectName: "KeyboardSeekHandler"
    property PlayerControlsModel controls
    focus: true

    Keys.onPressed: (event) => {
        event.accepted = root.controls ? root.controls.handleKey(event.key, event.modifiers) : false
    }
    Component.onCompleted: forceActiveFocus()
}
