import QtQuick
import Kalvane

// The series, the playing episode with how far it has got, and the next one.
Column {
    id: root
    property var model
    property color accentColor: "#cc66ff"
    readonly property color primary: Theme.dark ? "white" : Theme.text
    readonly property color secondary: Theme.dark ? Qt.rgba(0.55, 0.55, 0.55, 1) : Theme.textSecondary
    spacing: 8

    Row {
        width: parent.width
        spacing: 6
        TintedIcon { anchors.verticalCenter: parent.verticalCenter; symbol: "play.tv"; size: 10; color: root.accentColor }
        Text {
            objectName: "seriesTitle"
            width: parent.width - 16
            text: root.model ? root.model.seriesTitle : ""
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font.pixelSize: 12; font.weight: Font.DemiBold
            color: root.primary
        }
    }
    Item {
        objectName: "episodeRow"
        visible: root.model && root.model.hasEpisode
        width: parent.width
        height: episode.implicitHeight
        Text {
            id: episode
            anchors { left: parent.left; right: percent.left; rightMargin: 8 }
            text: root.model ? root.model.episodeTitle : ""
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font.pixelSize: 10; font.weight: Font.Medium
            color: root.secondary
        }
        Text {
            id: percent
            anchors { right: parent.right; verticalCenter: parent.verticalCenter }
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
    Rectangle {
        visible: next.visible
        width: parent.width
        height: 1
        color: Qt.rgba(root.accentColor.r, root.accentColor.g, root.accentColor.b, 0.15)
    }
    Row {
        id: next
        objectName: "nextEpisodeRow"
        visible: root.model && root.model.hasNext
        width: parent.width
        spacing: 6
        TintedIcon { anchors.verticalCenter: parent.verticalCenter; symbol: "forward.end.fill"; size: 8; color: root.secondary }
        Text {
            id: nextLabel
            anchors.verticalCenter: parent.verticalCenter
            text: Lang.revision, Lang.localized("series.next_episode")
            textFormat: Text.PlainText
            font.pixelSize: 8; font.weight: Font.Bold; font.letterSpacing: 0.8
            color: root.secondary
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - nextLabel.width - 26
            text: root.model ? root.model.nextTitle : ""
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font.pixelSize: 10
            color: Qt.rgba(root.primary.r, root.primary.g, root.primary.b, 0.7)
        }
    }
}
