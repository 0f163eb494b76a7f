import QtQuick
import QtQuick.Controls
import Kalvane

// A swatch that opens a colour dialog when clicked; Tab reaches it and
// Space or Return open the dialog.
AbstractButton {
    id: well
    property color color
    implicitWidth: 44
    implicitHeight: 24
    focusPolicy: Qt.StrongFocus
    FocusRing { radius: 8 }
    background: Rectangle {
        radius: 5
        color: Qt.rgba(well.color.r, well.color.g, well.color.b, 1)
        border.width: 1
        border.color: Theme.glassStroke
    }
}
