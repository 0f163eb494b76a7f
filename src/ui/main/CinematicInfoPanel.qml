import QtQuick
import Kalvane

// The caption of the series carousel: title, facts, genres, description and
// a hint, resting on the bottom edge. `facts` comes from MainWindowModel.infoPanel.
Item {
    id: panel
    property var facts: ({})
    readonly property bool shown: facts && facts.title !== undefined
    width: 220

    Column {
        id: block
        visible: panel.shown
        x: 20
        width: 200
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
        spacing: 10

        Text {
            objectName: "infoTitle"
            width: parent.width
            text: panel.facts.title || ""
            textFormat: Text.PlainText
            font.pixelSize: 22
            font.bold: true
            color: Theme.text
            maximumLineCount: 2
            wrapMode: Text.Wrap
            elide: Text.ElideRight
        }
        Row {
            spacing: 12
            Text {
                objectName: "infoYear"
                visible: text.length > 0
                text: panel.facts.year || ""
                textFormat: Text.PlainText
                font.pixelSize: 13
                color: Theme.textSecondary
            }
            Row {
                visible: (panel.facts.rating || "").length > 0
                spacing: 3
                TintedIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    symbol: "star.fill"
                    size: 10
                    color: "#FFCC00"
                }
                Text {
                    objectName: "infoRating"
                    text: panel.facts.rating || ""
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                    font.weight: Font.Medium
                    color: Theme.textSecondary
                }
            }
            Text {
                objectName: "infoSeasons"
                visible: text.length > 0
                text: panel.facts.seasons || ""
                textFormat: Text.PlainText
                font.pixelSize: 13
                color: Qt.rgba(0.8, 0.4, 1.0, 0.8)
            }
        }
        Text {
            visible: text.length > 0
            width: parent.width
            text: panel.facts.genres || ""
            textFormat: Text.PlainText
            font.pixelSize: 12
            color: Qt.rgba(0.8, 0.4, 1.0, 0.7)
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        Item {
            visible: (panel.facts.description || "").length > 0
            width: parent.width
            height: description.height + 4
            Text {
                id: description
                y: 4
                width: parent.width
                text: panel.facts.description || ""
                textFormat: Text.PlainText
                font.pixelSize: 11
                color: Theme.textSecondary
                wrapMode: Text.Wrap
                maximumLineCount: 5
                elide: Text.ElideRight
            }
        }
        Item {
            width: parent.width
            height: hint.height + 8
            Text {
                id: hint
                y: 8
                width: parent.width
                text: panel.facts.hint || ""
                textFormat: Text.PlainText
                font.pixelSize: 10
                color: Qt.rgba(Theme.textSecondary.r, Theme.textSecondary.g, Theme.textSecondary.b, 0.6)
                wrapMode: Text.Wrap
            }
        }
    }
}
