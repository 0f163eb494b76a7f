import QtQuick
import QtQuick.Controls
import Kalvane

// One device in the cast list: click to cast to it, click again to stop.
AbstractButton {
    id: row
    property var castManager: CastService
    property string deviceId
    property string deviceName
    property string typeLabel
    property string iconName
    property bool isSelected: false
    // The row the list's arrows are on, while the list has the keyboard.
    property bool keyCurrent: false

    implicitWidth: 284
    implicitHeight: content.implicitHeight + 20
    hoverEnabled: true
    // The list is the Tab stop; its arrows move between the rows.
    focusPolicy: Qt.NoFocus

    function activate() {
        if (row.isSelected)
            row.castManager.stopCasting()
        else
            row.castManager.castToId(row.deviceId)
    }
    onClicked: activate()

    background: Rectangle {
        radius: 8
        FocusRing { target: parent; inset: 0; shown: row.keyCurrent }
        color: row.isSelected ? ScreenPalette.alpha(Theme.accent, 0.1)
                              : (row.hovered ? Qt.rgba(0.5, 0.5, 0.5, 0.1) : "transparent")
    }
    contentItem: Item {
        Row {
            id: content
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            spacing: 12
            Item {
                width: 32
                height: 24
                anchors.verticalCenter: parent.verticalCenter
                TintedIcon {
                    anchors.centerIn: parent
                    symbol: row.iconName
                    size: 20
                    color: row.isSelected ? Theme.accent : Theme.text
                }
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                width: content.width - 32 - 12 - (check.visible ? check.width + 12 : 0)
                Text {
                    objectName: "castRowName"
                    width: parent.width
                    text: row.deviceName
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.pixelSize: 13
                    font.weight: Font.Medium
                    color: Theme.text
                }
                Text {
                    width: parent.width
                    text: row.typeLabel
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.pixelSize: 11
                    color: Theme.textSecondary
                }
            }
            TintedIcon {
                id: check
                visible: row.isSelected
                anchors.verticalCenter: parent.verticalCenter
                symbol: "checkmark.circle.fill"
                size: 16
                color: Theme.accent
            }
        }
    }
}
