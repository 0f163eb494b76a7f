import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kalvane

// One entry of a transport-bar menu: an optional symbol, the text (plain: it
// may be a track or file name), an optional grey second line and a checkmark.
MenuItem {
    id: entry
    property string symbol
    property color tint: "white"
    property string detail
    property bool checkmark: false
    property color checkmarkTint: "white"
    property bool busy: false
    property bool destructive: false
    // Shown at all; a hidden entry takes no room.
    property bool shown: true
    visible: shown
    height: shown ? implicitHeight : 0
    // Return picks the entry the arrows are on, as Space does.
    Keys.onReturnPressed: if (enabled) clicked()
    Keys.onEnterPressed: if (enabled) clicked()

    contentItem: RowLayout {
        spacing: 10
        opacity: entry.enabled ? 1 : 0.4
        TintedIcon {
            visible: entry.symbol.length > 0
            symbol: entry.symbol
            size: 14
            color: entry.destructive ? "#FF453A" : entry.tint
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 1
            Text {
                Layout.fillWidth: true
                text: entry.text
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: entry.destructive ? "#FF453A" : "white"
                font.pixelSize: 13
            }
            Text {
                Layout.fillWidth: true
                visible: entry.detail.length > 0
                text: entry.detail
                textFormat: Text.PlainText
                elide: Text.ElideMiddle
                color: Qt.rgba(1, 1, 1, 0.5)
                font.pixelSize: 11
            }
        }
        BusyIndicator {
            visible: entry.busy
            running: entry.busy
            Layout.preferredWidth: 16
            Layout.preferredHeight: 16
        }
        TintedIcon {
            visible: entry.checkmark
            symbol: "checkmark"
            size: 12
            color: entry.checkmarkTint
        }
    }
}
