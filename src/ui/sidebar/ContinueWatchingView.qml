import QtQuick
import QtQuick.Controls
import Kalvane

// The movies left part-way, newest first: a click resumes, the hover buttons
// resume or remove, the header clears them all.
Item {
    id: root
    objectName: "ContinueWatchingView"
    property ContinueWatchingModel model: ContinueWatchingModel {}
    readonly property bool dark: Theme.dark
    readonly property color orange: "#ff9f0a"
    implicitHeight: root.model.count === 0 ? empty.implicitHeight + 40 : 240

    // Empty state.
    Column {
        id: empty
        objectName: "continueEmpty"
        visible: root.model.count === 0
        anchors { horizontalCenter: parent.horizontalCenter; top: parent.top; topMargin: 20 }
        spacing: 6
        TintedIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            symbol: "clock.arrow.circlepath"; size: 20
            color: Qt.rgba(Theme.textSecondary.r, Theme.textSecondary.g, Theme.textSecondary.b, 0.3)
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: Lang.revision, Lang.localized("continue.no_items")
            textFormat: Text.PlainText
            font.pixelSize: 10
            color: Qt.rgba(Theme.textSecondary.r, Theme.textSecondary.g, Theme.textSecondary.b, 0.5)
        }
    }

    // Header.
    Item {
        id: header
        visible: root.model.count > 0
        anchors { left: parent.left; right: parent.right; top: parent.top; topMargin: 12
                  leftMargin: 12; rightMargin: 12 }
        height: 20
        Row {
            anchors { left: parent.left; verticalCenter: parent.verticalCenter }
            spacing: 6
            TintedIcon {
                anchors.verticalCenter: parent.verticalCenter
                symbol: "clock.arrow.circlepath"; size: 11; color: root.orange
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: Lang.revision, Lang.localized("continue.header")
                textFormat: Text.PlainText
                font.pixelSize: 12; font.weight: Font.DemiBold
                color: Theme.text
            }
            Text {
                objectName: "continueCount"
                anchors.verticalCenter: parent.verticalCenter
                text: "(" + root.model.count + ")"
                textFormat: Text.PlainText
                font.pixelSize: 10
                color: Theme.textSecondary
            }
        }
        AbstractButton {
            objectName: "clearAllButton"
            anchors { right: parent.right; verticalCenter: parent.verticalCenter }
            implicitWidth: clearText.implicitWidth
            implicitHeight: 20
            HoverHandler { cursorShape: Qt.PointingHandCursor }
            onClicked: root.model.clearAll()
            contentItem: Text {
                id: clearText
                verticalAlignment: Text.AlignVCenter
                text: Lang.revision, Lang.localized("continue.clear_all")
                textFormat: Text.PlainText
                font.pixelSize: 10
                color: Theme.textSecondary
            }
        }
    }

    ListView {
        id: list
        objectName: "continueList"
        visible: root.model.count > 0
        anchors { left: parent.left; right: parent.right; top: header.bottom; topMargin: 8; bottom: parent.bottom }
        leftMargin: 12
        rightMargin: 12
        bottomMargin: 8
        spacing: 6
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: root.model
        delegate: ContinueWatchingCard {
            width: list.width - 24
            onPlay: root.model.resume(index)
            onRemove: root.model.remove(index)
        }
    }
}
