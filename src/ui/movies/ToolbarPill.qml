import QtQuick
import QtQuick.Controls
import Kalvane

// A filter button of the movie toolbar: symbol, text and a chevron (or a
// spinner) on a rounded fill.
AbstractButton {
    id: pill
    property string symbol
    property string label
    property bool selected: false
    property color selectedTextColor: "white"
    property color selectedFill: Theme.accent
    property bool busy: false
    implicitWidth: row.implicitWidth + 16
    implicitHeight: row.implicitHeight + 10
    // Tab reaches it; a click leaves the keyboard with the browser.
    focusPolicy: Qt.TabFocus
    hoverEnabled: true
    FocusRing { radius: 9 }

    readonly property color labelColor: selected ? selectedTextColor : Theme.textSecondary

    background: Rectangle {
        radius: 7
        color: pill.selected ? pill.selectedFill
                             : (Theme.dark ? Qt.rgba(1, 1, 1, 0.05) : Qt.rgba(0, 0, 0, 0.05))
    }
    contentItem: Item {
        implicitWidth: row.implicitWidth
        implicitHeight: row.implicitHeight
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 4
            TintedIcon { anchors.verticalCenter: parent.verticalCenter; symbol: pill.symbol; size: 10; color: pill.labelColor }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                // A long genre name is cut short rather than push the bar's
                // end out of view.
                width: Math.min(implicitWidth, 120)
                elide: Text.ElideRight
                text: pill.label
                textFormat: Text.PlainText
                font.pixelSize: 11
                font.weight: Font.Medium
                color: pill.labelColor
                maximumLineCount: 1
            }
            BusyIndicator {
                objectName: "pillSpinner"
                anchors.verticalCenter: parent.verticalCenter
                visible: pill.busy
                running: visible
                width: 10; height: 10
                padding: 0
            }
            TintedIcon {
                anchors.verticalCenter: parent.verticalCenter
                visible: !pill.busy
                symbol: "chevron.down"
                size: 8
                color: pill.labelColor
            }
        }
    }
}
