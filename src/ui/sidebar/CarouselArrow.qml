import QtQuick
import QtQuick.Controls
import Kalvane

// A carousel's step button at its left or right side.
AbstractButton {
    id: arrow
    enum Direction { Left, Right }
    property int direction: CarouselArrow.Direction.Left
    property color accent: Theme.accent
    // Run on click (a function), besides the clicked signal.
    property var stepAction: null
    readonly property bool isHovered: hovered

    implicitWidth: 36
    implicitHeight: 60
    hoverEnabled: true
    focusPolicy: Qt.NoFocus
    onClicked: if (typeof arrow.stepAction === "function") arrow.stepAction()

    background: Rectangle {
        radius: 8
        color: arrow.isHovered ? Qt.rgba(arrow.accent.r, arrow.accent.g, arrow.accent.b, 0.3)
                               : Qt.rgba(1, 1, 1, 0.08)
    }
    contentItem: Item {
        TintedIcon {
            anchors.centerIn: parent
            symbol: arrow.direction === CarouselArrow.Direction.Left ? "chevron.left" : "chevron.right"
            size: 18
            color: Qt.rgba(1, 1, 1, arrow.isHovered ? 1.0 : 0.5)
        }
    }
}
