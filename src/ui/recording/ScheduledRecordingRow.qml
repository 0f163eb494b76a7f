import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kalvane

// One schedule: switch, status tile, title (with a REC badge while it
// records), channel, time, length and repeat; the next start and the time
// until it; stop, edit and delete while the pointer is over the row.
Item {
    id: row
    required property string recordingId
    required property string title
    required property string channelName
    required property string timeText
    required property string durationText
    required property string repeatText
    required property bool showRepeat
    required property bool isEnabled
    required property bool isActive
    required property bool hasNext
    required property string nextDateText
    required property string untilText
    property bool forceHover: false
    readonly property bool isHovering: hover.hovered || forceHover
    signal toggle()
    signal edit()
    signal remove()
    signal stop()
    implicitHeight: layout.implicitHeight + 12

    HoverHandler { id: hover }

    RowLayout {
        id: layout
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        spacing: 12

        ToggleSwitch {
            objectName: "enabledSwitch"
            checked: row.isEnabled
            // The stored value is inverted; the switch follows the store.
            onToggled: { row.toggle(); checked = Qt.binding(() => row.isEnabled) }
        }
        Rectangle {
            width: 40; height: 40; radius: 8
            color: row.isActive ? ScreenPalette.alpha(ScreenPalette.red, 0.15) : ScreenPalette.alpha(ScreenPalette.blue, 0.1)
            TintedIcon {
                anchors.centerIn: parent
                size: 20
                symbol: row.isActive ? "record.circle" : "tv"
                color: row.isActive ? ScreenPalette.red : (row.isEnabled ? ScreenPalette.blue : "grey")
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4
            RowLayout {
                spacing: 6
                Text {
                    Layout.maximumWidth: 220
                    text: row.title
                    textFormat: Text.PlainText
                    color: row.isEnabled ? Theme.text : Theme.textSecondary
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                    elide: Text.ElideRight
                }
                Rectangle {
                    objectName: "recBadge"
                    visible: row.isActive
                    radius: 3
                    color: ScreenPalette.red
                    implicitWidth: recText.implicitWidth + 10
                    implicitHeight: recText.implicitHeight + 4
                    Text {
                        id: recText
                        anchors.centerIn: parent
                        text: "REC"
                        textFormat: Text.PlainText
                        color: "white"
                        font.pixelSize: 9
                        font.bold: true
                    }
                }
            }
            Text {
                text: row.channelName
                textFormat: Text.PlainText
                color: Theme.textSecondary
                font.pixelSize: 12
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            RowLayout {
                spacing: 8
                TintedIcon { symbol: "clock"; size: 11; color: Theme.textSecondary }
                Text { text: row.timeText; textFormat: Text.PlainText; color: Theme.textSecondary; font.pixelSize: 11 }
                TintedIcon { symbol: "timer"; size: 11; color: Theme.textSecondary }
                Text { text: row.durationText; textFormat: Text.PlainText; color: Theme.textSecondary; font.pixelSize: 11 }
                TintedIcon { visible: row.showRepeat; symbol: "repeat"; size: 11; color: Theme.textSecondary }
                Text {
                    visible: row.showRepeat
                    text: row.repeatText
                    textFormat: Text.PlainText
                    color: Theme.textSecondary
                    font.pixelSize: 11
                }
            }
        }
        ColumnLayout {
            visible: row.hasNext
            spacing: 2
            Text {
                Layout.alignment: Qt.AlignRight
                text: row.nextDateText
                textFormat: Text.PlainText
                color: Theme.text
                font.pixelSize: 12
                font.weight: Font.Medium
            }
            Text {
                Layout.alignment: Qt.AlignRight
                text: row.untilText
                textFormat: Text.PlainText
                color: Theme.textSecondary
                font.pixelSize: 11
            }
        }
        RowLayout {
            objectName: "rowButtons"
            visible: row.isHovering
            spacing: 4
            RecordingButton {
                visible: row.isActive
                borderless: true
                symbol: "stop.circle"
                tint: ScreenPalette.red
                accessibleName: Lang.revision, Lang.localized("sched.stop")
                onClicked: row.stop()
            }
            RecordingButton { borderless: true; symbol: "pencil"; accessibleName: Lang.revision, Lang.localized("sched.edit_recording"); onClicked: row.edit() }
            RecordingButton {
                objectName: "deleteButton"
                borderless: true
                symbol: "trash"
                tint: ScreenPalette.red
                accessibleName: Lang.revision, Lang.localized("rec.delete")
                onClicked: row.remove()
            }
        }
    }
}
