import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kalvane

// The recording control of the player controls: its face shows whether an
// instant recording runs; its menu starts or stops it, schedules the current
// channel (sets `showScheduleSheet`: the player controls show their quick
// schedule sheet), and opens the two lists and the recordings folder.
Item {
    id: root
    property bool showScheduleSheet: false
    property RecordingMenuModel model: RecordingMenuModel {}
    property bool showingRecordings: false
    property bool showingScheduled: false
    // Its menu or a sheet of its own is up: the bar that hosts it stays.
    readonly property bool holdsBar: menu.visible || showingRecordings || showingScheduled
    implicitWidth: 36
    implicitHeight: 36

    function openMenu() {
        menu.byKeys = face.visualFocus
        menu.openFrom(face)
    }

    AbstractButton {
        id: face
        objectName: "recordingFace"
        anchors.fill: parent
        hoverEnabled: true
        // Tab reaches it; Return or Space opens the menu on its first entry.
        focusPolicy: Qt.TabFocus
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()
        FocusRing { radius: 11 }
        Accessible.name: Lang.revision, Lang.localized("rec.menu")
        background: Rectangle {
            radius: 8
            color: Qt.rgba(1, 1, 1, face.hovered ? 0.3 : 0.2)
        }
        contentItem: Item {
            TintedIcon {
                anchors.centerIn: parent
                size: 16
                symbol: root.model.isRecording ? "record.circle.fill" : "record.circle"
                color: root.model.isRecording ? ScreenPalette.red : "white"
            }
        }
        onClicked: root.openMenu()
    }

    ControlsMenu {
        id: menu
        objectName: "recordingMenu"
        palette.highlight: ScreenPalette.blue
        property bool byKeys: false
        onOpened: if (byKeys) currentIndex = 0
        FocusReturn { popup: menu }
        background: Rectangle {
            implicitWidth: 260
            radius: 8
            color: "#1E2027"
            border.color: Qt.rgba(1, 1, 1, 0.12)
        }

        component EntryItem: MenuItem {
            id: entry
            property string symbol
            property color tint: "white"
            // Return picks the entry the arrows are on, as Space does.
            Keys.onReturnPressed: if (enabled) clicked()
            Keys.onEnterPressed: if (enabled) clicked()
            contentItem: RowLayout {
                spacing: 10
                TintedIcon { symbol: entry.symbol; size: 14; color: entry.tint }
                Text {
                    Layout.fillWidth: true
                    text: entry.text
                    textFormat: Text.PlainText
                    color: "white"
                    font.pixelSize: 13
                }
            }
        }

        EntryItem {
            objectName: "toggleEntry"
            symbol: root.model.isRecording ? "stop.circle.fill" : "record.circle"
            tint: root.model.isRecording ? ScreenPalette.red : "white"
            text: Lang.revision, Lang.localized(root.model.isRecording ? "rec.stop_label" : "rec.start_label")
            onTriggered: root.model.toggleRecording()
        }
        MenuSeparator {}
        EntryItem {
            objectName: "scheduleChannelEntry"
            visible: root.model.hasChannel
            height: visible ? implicitHeight : 0
            symbol: "calendar.badge.plus"
            text: Lang.revision, Lang.localized("rec.schedule_channel")
            onTriggered: menu.whenClosed(() => root.showScheduleSheet = true)
        }
        EntryItem {
            objectName: "scheduledEntry"
            symbol: "calendar.badge.clock"
            text: Lang.revision, Lang.format("rec.scheduled_count", [root.model.upcomingCount])
            onTriggered: menu.whenClosed(() => root.showingScheduled = true)
        }
        MenuSeparator {}
        EntryItem {
            objectName: "recordingsEntry"
            symbol: "film.stack"
            text: Lang.revision, Lang.localized("rec.view_recordings")
            onTriggered: menu.whenClosed(() => root.showingRecordings = true)
        }
        EntryItem {
            objectName: "folderEntry"
            symbol: "folder"
            text: Lang.revision, Lang.localized("rec.open_recordings_folder")
            onTriggered: root.model.openRecordingsFolder()
        }
    }

    ServerSheet {
        objectName: "recordingsSheet"
        shown: root.showingRecordings
        sheetWidth: 500
        sheetHeight: 400
        onDismissed: root.showingRecordings = false
        sheet: Component { RecordingsListView { onCloseRequested: root.showingRecordings = false } }
    }
    ServerSheet {
        objectName: "scheduledSheet"
        shown: root.showingScheduled
        sheetWidth: 560
        sheetHeight: 460
        onDismissed: root.showingScheduled = false
        sheet: Component { ScheduledRecordingsListView { onCloseRequested: root.showingScheduled = false } }
    }
}
