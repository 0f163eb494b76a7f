import QtQuick
import QtQuick.Layouts
import Kalvane

// One line of a settings card: icon, title, optional value line, control.
// `title` and `value` are string-table keys or ready texts.
RowLayout {
    id: root
    property string icon
    property string title
    property string value
    default property alias control: controlSlot.data
    Layout.fillWidth: true
    Layout.topMargin: 8
    Layout.bottomMargin: 8

    TintedIcon {
        symbol: root.icon
        color: Theme.accent
        Layout.preferredWidth: 20
    }
    ColumnLayout {
        spacing: 2
        Layout.fillWidth: true
        Text {
            text: Lang.revision, Lang.localized(root.title)
            textFormat: Text.PlainText
            font.pixelSize: 14
            color: Theme.text
            Layout.fillWidth: true
            elide: Text.ElideRight
        }
        Text {
            visible: root.value.length > 0
            text: Lang.revision, Lang.localized(root.value)
            textFormat: Text.PlainText
            font.pixelSize: 11
            color: Theme.textSecondary
            Layout.fillWidth: true
            wrapMode: Text.Wrap
        }
    }
    Item {
        id: controlSlot
        implicitWidth: childrenRect.width
        implicitHeight: childrenRect.height
    }
}
