import QtQuick
import QtQuick.Controls
import Kalvane

// A square symbol button of the bottom bar.
AbstractButton {
    id: button
    property string symbol: ""
    implicitWidth: 36
    implicitHeight: 32
    hoverEnabled: true
    FocusRing {}
    contentItem: Item {
        TintedIcon {
            anchors.centerIn: parent
            symbol: button.symbol
            size: 14
            color: button.hovered ? Theme.text : Theme.textSecondary
        }
    }
    background: Rectangle {
        radius: 6
        color: button.hovered ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.2)
                              : (Theme.dark ? Qt.rgba(1, 1, 1, 0.05) : Qt.rgba(0, 0, 0, 0.05))
        border.width: 1
        border.color: Theme.separator
    }
}
