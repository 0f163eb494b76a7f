import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kalvane

// The guide's time zone, the catch-up offset and the guide time shift,
// each stored the moment it is picked.
SettingsSection {
    id: section
    objectName: "epgSection"
    property GuideSettingsModel model
    title: "epg.settings.title"
    icon: "calendar"

    component Hint: Text {
        Layout.fillWidth: true
        Layout.leftMargin: 36
        Layout.bottomMargin: 2
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: 11
        color: Theme.textSecondary
    }

    SettingsRow {
        objectName: "timezoneRow"
        icon: "clock"
        title: "epg.timezone.label"
        SettingsPicker {
            objectName: "timezonePicker"
            width: 220
            model: Lang.revision, section.model.timezoneKeys.map(k => Lang.localized(k))
            selectedIndex: section.model.timezoneIndex
            onPicked: index => section.model.timezoneIndex = index
        }
    }
    RowLayout {
        objectName: "detectedLine"
        visible: section.model.detectedOffset.length > 0
        Layout.leftMargin: 36
        Layout.bottomMargin: 2
        TintedIcon { symbol: "checkmark.circle.fill"; size: 12; color: Theme.success }
        Text {
            text: Lang.revision, Lang.format("epg.autodetected", [section.model.detectedOffset])
            textFormat: Text.PlainText
            font.pixelSize: 11
            color: Theme.success
        }
    }
    Hint {
        objectName: "timezoneHint"
        visible: section.model.detectedOffset.length === 0
        text: Lang.revision, Lang.localized("epg.timezone.hint")
    }
    SettingsRow {
        objectName: "catchupRow"
        icon: "arrow.clockwise"
        title: "epg.catchup.offset.label"
        SettingsPicker {
            objectName: "catchupPicker"
            width: 150
            model: section.model.catchupLabels
            selectedIndex: section.model.catchupIndex
            onPicked: index => section.model.catchupIndex = index
        }
    }
    Hint { text: Lang.revision, Lang.localized("epg.catchup.offset.hint") }
    SettingsRow {
        objectName: "timeshiftRow"
        icon: "clock.arrow.2.circlepath"
        title: "epg.timeshift.label"
        SettingsPicker {
            objectName: "timeshiftPicker"
            width: 120
            model: section.model.timeshiftLabels
            selectedIndex: section.model.timeshiftIndex
            onPicked: index => section.model.timeshiftIndex = index
        }
    }
    Hint { text: Lang.revision, Lang.localized("epg.timeshift.hint") }
}
