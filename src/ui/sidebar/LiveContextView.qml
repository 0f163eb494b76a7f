import QtQuick
import Kalvane

// The programme on air with its end and progress, then the next one.
Column {
    id: root
    property var model
    property color accentColor: "#4d99ff"
    readonly property color primary: Theme.dark ? "white" : Theme.text
    readonly property color secondary: Theme.dark ? Qt.rgba(0.55, 0.55, 0.55, 1) : Theme.textSecondary
    spacing: 8

    Column {
        objectName: "nowBlock"
        visible: root.model && root.model.hasCurrent
        width: parent.width
        spacing: 5
        Item {
            width: parent.width
            height: badge.height
            Row {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6
                Rectangle {
                    id: badge
                    width: badgeRow.implicitWidth + 12
                    height: badgeRow.implicitHeight + 6
                    radius: height / 2
                    color: Qt.rgba(1, 0.23, 0.19, 0.12)
                    Row {
                        id: badgeRow
                        anchors.centerIn: parent
                        spacing: 4
                        Rectangle { width: 5; height: 5; radius: 2.5; color: "#ff3b30"; anchors.verticalCenter: parent.verticalCenter }
                        Text {
                            text: Lang.revision, Lang.localized("catchup.live_badge")
                            textFormat: Text.PlainText
                            font.pixelSize: 8; font.weight: Font.Black
                            color: "#ff3b30"
                        }
                    }
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: Lang.revision, Lang.localized("epg.now")
                    textFormat: Text.PlainText
                    font.pixelSize: 9; font.weight: Font.Bold; font.letterSpacing: 1
                    color: root.secondary
                }
            }
            Text {
                objectName: "currentEnd"
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                text: root.model ? root.model.currentEndText : ""
                textFormat: Text.PlainText
                font.pixelSize: 9; font.family: "monospace"
                color: root.secondary
            }
        }
        Text {
            objectName: "currentTitle"
            width: parent.width
            text: root.model ? root.model.currentTitle : ""
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font.pixelSize: 12; font.weight: Font.DemiBold
            color: root.primary
        }
        ContextProgressBar {
            width: parent.width
            value: root.model ? root.model.progress : 0
            accentColor: root.accentColor
            endOpacity: 0.6
        }
    }

    // No programme now.
    Row {
        objectName: "noData"
        visible: !(root.model && root.model.hasCurrent)
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 6
        Rectangle { width: 5; height: 5; radius: 2.5; color: "#ff3b30"; anchors.verticalCenter: parent.verticalCenter }
        Text {
            text: Lang.revision, Lang.localized("epg.no_data")
            textFormat: Text.PlainText
            font.pixelSize: 11
            color: root.secondary
        }
    }

    Rectangle {
        visible: nextRow.visible
        width: parent.width
        height: 1
        color: Qt.rgba(root.accentColor.r, root.accentColor.g, root.accentColor.b, 0.15)
    }
    Item {
        id: nextRow
        objectName: "nextRow"
        visible: root.model && root.model.hasNext
        width: parent.width
        height: nextColumn.implicitHeight
        Column {
            id: nextColumn
            anchors { left: parent.left; right: chevron.left; rightMargin: 8 }
            spacing: 2
            Row {
                spacing: 4
                Text {
                    text: Lang.revision, Lang.localized("epg.next")
                    textFormat: Text.PlainText
                    font.pixelSize: 9; font.weight: Font.Bold; font.letterSpacing: 1
                    color: root.secondary
                }
                Text {
                    text: root.model ? root.model.nextStartText : ""
                    textFormat: Text.PlainText
                    font.pixelSize: 9; font.weight: Font.Medium; font.family: "monospace"
                    color: root.accentColor
                }
            }
            Text {
                objectName: "nextTitle"
                width: parent.width
                text: root.model ? root.model.nextTitle : ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: 11
                color: Qt.rgba(root.primary.r, root.primary.g, root.primary.b, 0.75)
            }
        }
        TintedIcon {
            id: chevron
            anchors { right: parent.right; verticalCenter: parent.verticalCenter }
            symbol: "chevron.right"; size: 9; color: root.secondary
        }
    }
}
