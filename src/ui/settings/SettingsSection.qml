import QtQuick
import QtQuick.Layouts
import Kalvane

// A titled card of the settings screen. `title` is a string-table key.
ColumnLayout {
    id: root
    property string title
    property string icon
    default property alias content: card.data
    spacing: 12

    RowLayout {
        Layout.fillWidth: true
        TintedIcon {
            symbol: root.icon
            color: Theme.accent
            Layout.preferredWidth: 20
        }
        Text {
            text: Lang.revision, Lang.localized(root.title)
            textFormat: Text.PlainText
            font.pixelSize: 15
            font.bold: true
            color: Theme.text
            Layout.fillWidth: true
        }
    }

    Rectangle {
        Layout.fillWidth: true
        implicitHeight: card.implicitHeight + 32
        radius: 10
        color: Theme.dark ? Qt.rgba(1, 1, 1, 0.05) : Qt.rgba(0, 0, 0, 0.05)
        ColumnLayout {
            id: card
            anchors.fill: parent
            anchors.margins: 16
            spacing: 0
        }
    }
}
