import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kalvane

// One recording file: thumbnail, name, date and size; the three buttons
// show while the pointer is over the row.
Item {
    id: row
    required property string name
    required property string dateText
    required property string sizeText
    required property int index
    property bool forceHover: false
    readonly property bool isHovering: hover.hovered || forceHover
    signal play()
    signal reveal()
    signal remove()
    implicitHeight: 56

    HoverHandler { id: hover }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        spacing: 12
        Rectangle {
            width: 60; height: 40; radius: 4
            color: Qt.rgba(0.5, 0.5, 0.5, 0.3)
            TintedIcon { anchors.centerIn: parent; symbol: "film"; size: 18; color: "grey" }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text {
                Layout.fillWidth: true
                text: row.name
                textFormat: Text.PlainText
                color: Theme.text
                font.pixelSize: 13
                font.weight: Font.Medium
                elide: Text.ElideMiddle
            }
            Text {
                text: row.dateText + "  •  " + row.sizeText
                textFormat: Text.PlainText
                color: Theme.textSecondary
                font.pixelSize: 11
            }
        }
        RowLayout {
            objectName: "rowButtons"
            visible: row.isHovering
            spacing: 8
            RecordingButton { symbol: "play.fill"; accessibleName: Lang.revision, Lang.localized("rec.play"); onClicked: row.play() }
            RecordingButton { symbol: "folder"; accessibleName: Lang.revision, Lang.localized("rec.show"); onClicked: row.reveal() }
            RecordingButton {
                objectName: "deleteButton"
                symbol: "trash"
                tint: ScreenPalette.red
                accessibleName: Lang.revision, Lang.localized("rec.delete")
                onClicked: row.remove()
            }
        }
    }
}
