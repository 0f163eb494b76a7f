import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kalvane

// The settings screen: every setting in one scrolling page of thirteen
// sections. Made afresh each time a host shows it; asks the host to close
// through closeRequested(), and after a reset through resetDone() too, so
// the host confirms the reset once the screen has gone.
Item {
    id: root
    objectName: "settingsView"
    signal closeRequested()
    signal resetDone()
    focus: true

    property bool showParentalSettings: false
    property bool showChangePIN: false
    property bool showScheduledRecordings: false

    readonly property SettingsViewModel viewModel: settingsVm
    readonly property ServerTestingModel testingModel: serverTests
    readonly property SubtitleSettingsModel subtitleModel: subtitleSettings
    readonly property GuideSettingsModel guideModel: guideSettings
    readonly property DiagnosticsModel diagnosticsModel: diagnosticsData
    readonly property SettingsAlert alert: alertPopup

    SettingsViewModel {
        id: settingsVm
        onCloseRequested: root.closeRequested()
        onResetDone: root.resetDone()
        // A change of the theme while shown applies to the whole application.
        onThemeIndexChanged: Theme.setApplicationAppearance(Theme.appTheme)
    }
    ServerTestingModel { id: serverTests }
    GuideSettingsModel { id: guideSettings }
    SubtitleSettingsModel { id: subtitleSettings }
    DiagnosticsModel { id: diagnosticsData }

    Component.onCompleted: settingsVm.loadSettings()

    // The page keys, Home and End scroll the page when the control that has
    // the keyboard (or none) leaves them unused.
    Keys.onPressed: event => {
        const page = scroller.contentItem
        const bottom = Math.max(0, page.contentHeight - page.height)
        const step = Math.max(40, page.height - 40)
        let y
        switch (event.key) {
        case Qt.Key_PageDown: y = page.contentY + step; break
        case Qt.Key_PageUp: y = page.contentY - step; break
        case Qt.Key_Home: y = 0; break
        case Qt.Key_End: y = bottom; break
        default: return
        }
        event.accepted = true
        page.contentY = Math.max(0, Math.min(bottom, y))
    }

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0; color: Theme.dark ? Qt.rgba(0.1, 0.1, 0.1, 1) : Qt.rgba(0.9, 0.9, 0.9, 1) }
            GradientStop { position: 1; color: Theme.dark ? "black" : "white" }
        }
    }

    ScrollView {
        id: scroller
        objectName: "settingsScroller"
        anchors.fill: parent
        contentWidth: availableWidth
        ScrollBar.vertical.policy: ScrollBar.AlwaysOn

        ColumnLayout {
            id: page
            width: scroller.availableWidth
            spacing: 0

            ColumnLayout {
                objectName: "settingsHeader"
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 40
                Layout.bottomMargin: 30
                spacing: 16
                TintedIcon {
                    Layout.alignment: Qt.AlignHCenter
                    symbol: "gear.circle.fill"
                    size: 60
                    color: Theme.accent
                }
                Text {
                    Layout.alignment: Qt.AlignHCenter
                    text: Lang.revision, Lang.localized("settings.title")
                    textFormat: Text.PlainText
                    font.pixelSize: 28
                    font.bold: true
                    color: Theme.text
                }
            }

            ColumnLayout {
                objectName: "sections"
                Layout.fillWidth: true
                Layout.leftMargin: 40
                Layout.rightMargin: 40
                spacing: 20

                GeneralSection { vm: settingsVm; Layout.fillWidth: true }
                LanguageSection { Layout.fillWidth: true }
                ParentalControlSection {
                    Layout.fillWidth: true
                    onOpenParentalSettings: root.showParentalSettings = true
                    onOpenChangePIN: root.showChangePIN = true
                }
                ServerTestingSection { model: serverTests; alert: alertPopup; Layout.fillWidth: true }
                ServerSyncSection { vm: settingsVm; alert: alertPopup; Layout.fillWidth: true }
                PlayerSection { vm: settingsVm; alert: alertPopup; Layout.fillWidth: true }
                EPGSettingsSection { model: guideSettings; Layout.fillWidth: true }
                SubtitlesSection { model: subtitleSettings; alert: alertPopup; Layout.fillWidth: true }
                SubtitleProviderSection { Layout.fillWidth: true }
                ScheduledRecordingSettingsSection {
                    objectName: "recordingSection"
                    Layout.fillWidth: true
                    onShowScheduledRecordingsChanged: {
                        if (showScheduledRecordings) {
                            root.showScheduledRecordings = true
                            showScheduledRecordings = false
                        }
                    }
                }
                DiagnosticsSection { model: diagnosticsData; testing: serverTests; alert: alertPopup; Layout.fillWidth: true }
                AboutSection { vm: settingsVm; Layout.fillWidth: true }
                ActionsSection { vm: settingsVm; alert: alertPopup; Layout.fillWidth: true }
            }

            Item { Layout.preferredHeight: 40 }
        }
    }

    ScrollIntoView { flickable: scroller.contentItem }

    SettingsAlert { id: alertPopup }

    ParentalSheet {
        objectName: "parentalSettingsSheet"
        shown: root.showParentalSettings
        onDismissed: root.showParentalSettings = false
        sheetWidth: Math.min(560, root.width - 40)
        sheetHeight: Math.min(720, root.height - 40)
        // Done in a bar of its own under the screen: over the screen it hid
        // the header's Lock Now and whatever scrolled under it.
        sheet: ColumnLayout {
            spacing: 0
            ParentalControlSettingsView { Layout.fillWidth: true; Layout.fillHeight: true }
            Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Qt.rgba(1, 1, 1, 0.12) }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: doneButton.implicitHeight + 20
                color: "black"
                Button {
                    id: doneButton
                    objectName: "parentalSettingsDone"
                    anchors { right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
                    text: Lang.revision, Lang.localized("general.done")
                    onClicked: root.showParentalSettings = false
                }
            }
        }
    }
    ParentalSheet {
        objectName: "changePinSheet"
        shown: root.showChangePIN
        onDismissed: root.showChangePIN = false
        sheet: PINEntryView {
            mode: PinPadModel.Change
            onSucceeded: root.showChangePIN = false
            onCancelled: root.showChangePIN = false
            Component.onCompleted: forceActiveFocus()
        }
    }
    ServerSheet {
        objectName: "scheduledRecordingsSheet"
        shown: root.showScheduledRecordings
        onDismissed: root.showScheduledRecordings = false
        sheetWidth: Math.min(720, root.width - 40)
        sheetHeight: Math.min(640, root.height - 40)
        sheet: Component { ScheduledRecordingsListView { onCloseRequested: root.showScheduledRecordings = false } }
    }
}
