import QtQuick
import Kalvane

// The settings screen; its sections arrive with the settings window. Until
// then it holds the parental settings.
Item {
    ParentalControlSettingsView {
        objectName: "parentalSettings"
        anchors.fill: parent
    }
}
