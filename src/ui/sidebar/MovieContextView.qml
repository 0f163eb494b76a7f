import QtQuick
import Kalvane

// A movie's title, rating, year and genres, how far it has got, and its plot.
Column {
    id: root
    property var model
    property color accentColor: "#ff9933"
    readonly property color primary: Theme.dark ? "white" : Theme.text
    readonly property color secondary: Theme.dark ? Qt.rgba(0.55, 0.55, 0.55, 1) : Theme.textSecondary
    readonly property color yellow: "#ffd60a"
    spacing: 6

    component Chip: Rectangle {
        property alias text: label.text
        width: label.implicitWidth + 12
        height: label.implicitHeight + 4
        radius: height / 2
        color: Theme.dark ? Qt.rgba(1, 1, 1, 0.08) : Qt.rgba(0, 0, 0, 0.06)
        Text {
            id: label
            anchors.centerIn: parent
            textFormat: Text.PlainText
            font.pixelSize: 9; font.weight: Font.Medium
            color: root.secondary
        }
    }

    Row {
        width: parent.width
        spacing: 6
        TintedIcon { anchors.verticalCenter: parent.verticalCenter; symbol: "film"; size: 10; color: root.accentColor }
        Text {
            objectName: "movieTitle"
            width: parent.width - 16
            text: root.model ? root.model.title : ""
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font.pixelSize: 12; font.weight: Font.DemiBold
            color: root.primary
        }
    }
    Item {
        width: parent.width
        height: Math.max(facts.implicitHeight, percent.implicitHeight)
        Row {
            id: facts
            anchors.verticalCenter: parent.verticalCenter
            spacing: 10
            Row {
                visible: root.model && root.model.ratingText.length > 0
                spacing: 3
                TintedIcon { anchors.verticalCenter: parent.verticalCenter; symbol: "star.fill"; size: 9; color: root.yellow }
                Text {
                    objectName: "rating"
                    text: root.model ? root.model.ratingText : ""
                    textFormat: Text.PlainText
                    font.pixelSize: 10; font.weight: Font.DemiBold
                    color: root.yellow
                }
            }
            Chip { visible: text.length > 0; text: root.model ? root.model.yearText : "" }
            Chip { objectName: "genres"; visible: text.length > 0; text: root.model ? root.model.genresText : "" }
        }
        Text {
            id: percent
            objectName: "moviePercent"
            anchors { right: parent.right; verticalCenter: parent.verticalCenter }
            visible: text.length > 0
            text: root.model ? root.model.percentText : ""
            textFormat: Text.PlainText
            font.pixelSize: 9; font.family: "monospace"
            color: root.accentColor
        }
    }
    ContextProgressBar {
        visible: root.model && root.model.showProgress
        width: parent.width
        value: root.model ? root.model.position : 0
        accentColor: root.accentColor
    }
    Text {
        objectName: "plot"
        visible: text.length > 0
        width: parent.width
        text: root.model ? root.model.plot : ""
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        font.pixelSize: 10
        color: root.secondary
    }
}
