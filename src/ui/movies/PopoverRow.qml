import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kalvane

// One choice of a toolbar popover: a label, an optional count and a check.
AbstractButton {
    id: rowButton
    property string leadingSymbol
    property string label
    property string trailing
    property bool current: false
    property color tint: Theme.accent
    property bool boldLabel: false
    property real rowPadding: 6
    width: parent ? parent.width : implicitWidth
    implicitHeight: content.implicitHeight + 2 * rowPadding
    focusPolicy: Qt.TabFocus
    hoverEnabled: true
    FocusRing { radius: 8; inset: -1 }
    // Up and Down go through the choices as Tab does.
    Keys.onUpPressed: rowButton.nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
    Keys.onDownPressed: rowButton.nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)

    background: Rectangle {
        radius: 6
        color: rowButton.current ? Qt.rgba(rowButton.tint.r, rowButton.tint.g, rowButton.tint.b, 0.1)
                                 : (rowButton.hovered ? Qt.rgba(0.5, 0.5, 0.5, 0.08) : "transparent")
    }
    contentItem: Item {
        implicitHeight: content.implicitHeight
        RowLayout {
            id: content
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            spacing: 6
            TintedIcon {
                visible: rowButton.leadingSymbol.length > 0
                symbol: rowButton.leadingSymbol
                size: 11
                color: "#FFD60A"
            }
            Text {
                Layout.fillWidth: true
                text: rowButton.label
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: 12
                font.weight: rowButton.boldLabel ? Font.DemiBold : Font.Normal
                color: rowButton.current ? rowButton.tint : Theme.text
            }
            Text {
                visible: text.length > 0
                text: rowButton.trailing
                textFormat: Text.PlainText
                font.pixelSize: 10
                color: Theme.textSecondary
            }
            TintedIcon {
                objectName: "check"
                visible: rowButton.current
                symbol: "checkmark"
                size: 10
                color: rowButton.tint
            }
        }
    }
}
