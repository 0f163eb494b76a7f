import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kalvane

// Offers to continue a movie from its saved point, or to play it from the start.
Rectangle {
    id: prompt
    objectName: "resumePrompt"
    required property PlayerPanelModel panelModel

    implicitWidth: row.implicitWidth + 16
    implicitHeight: row.implicitHeight + 16
    radius: 10
    color: Theme.dark ? Qt.rgba(0.12, 0.12, 0.16, 0.82) : Qt.rgba(0.96, 0.96, 0.98, 0.82)

    RowLayout {
        id: row
        anchors.centerIn: parent
        spacing: 12
        ColumnLayout {
            spacing: 0
            Text {
                text: (Lang.revision, Lang.localized("player.resume_title"))
                font.pixelSize: 10
                font.bold: true
                color: "white"
            }
            Text {
                text: prompt.panelModel.resumePositionText
                textFormat: Text.PlainText
                font.pixelSize: 9
                color: Qt.rgba(1, 1, 1, 0.6)
            }
        }
        RowLayout {
            spacing: 8
            AbstractButton {
                objectName: "fromStartButton"
                focusPolicy: Qt.NoFocus
                padding: 5
                contentItem: Text {
                    text: (Lang.revision, Lang.localized("player.from_start"))
                    font.pixelSize: 9
                    color: "white"
                }
                background: Rectangle { radius: 4; color: Qt.rgba(Theme.background.r, Theme.background.g, Theme.background.b, 0.4) }
                onClicked: prompt.panelModel.resumeFromStart()
            }
            AbstractButton {
                objectName: "resumeButton"
                focusPolicy: Qt.NoFocus
                padding: 5
                contentItem: Text {
                    text: (Lang.revision, Lang.localized("player.resume"))
                    font.pixelSize: 9
                    font.bold: true
                    color: "white"
                }
                background: Rectangle { radius: 4; color: Qt.rgba(0.3, 0.6, 1.0, 1) }
                onClicked: prompt.panelModel.resume()
            }
        }
    }
}
