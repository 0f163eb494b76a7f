import QtQuick
import Kalvane

// A drawn button the keyboard can use: Tab reaches it and shows the focus
// ring, Return, Enter or Space press it. Its pointer handling stays the
// user's (a MouseArea or TapHandler calling clicked()).
Rectangle {
    id: button
    signal clicked()
    activeFocusOnTab: enabled
    Keys.onPressed: event => {
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space) {
            event.accepted = true
            if (button.enabled)
                button.clicked()
        } else {
            event.accepted = false
        }
    }
    FocusRing { target: button; shown: button.activeFocus; radius: button.radius + 3 }
}
