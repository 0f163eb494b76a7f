import QtQuick
import QtQuick.Controls
import Kalvane

// Stand-in for the real browsers until they land: a plain virtualised list
// of names. Reports the focused row, chooses on click or Return, and steps
// with the bottom bar's previous and next.
ListView {
    id: list
    objectName: "standInList"
    property string textRole: "name"
    property color accentColor: Theme.accent
    signal chosen(int row)
    signal focused(int row)

    clip: true
    focus: true
    activeFocusOnTab: true
    keyNavigationEnabled: true
    highlightMoveDuration: 0
    currentIndex: count > 0 ? 0 : -1
    reuseItems: true
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {}

    onCurrentIndexChanged: if (currentIndex >= 0) focused(currentIndex)
    onCountChanged: if (currentIndex < 0 && count > 0) currentIndex = 0
    Component.onCompleted: if (currentIndex >= 0) focused(currentIndex)

    Keys.onReturnPressed: if (currentIndex >= 0) chosen(currentIndex)
    Keys.onEnterPressed: if (currentIndex >= 0) chosen(currentIndex)

    Connections {
        target: NotificationCenter
        function onPosted(name, payload) {
            if (name === "towerNavigateUp" && list.currentIndex > 0)
                list.currentIndex -= 1
            else if (name === "towerNavigateDown" && list.currentIndex < list.count - 1)
                list.currentIndex += 1
        }
    }

    delegate: Rectangle {
        required property int index
        required property var model
        width: ListView.view.width
        height: 44
        radius: 8
        color: ListView.isCurrentItem ? Qt.rgba(list.accentColor.r, list.accentColor.g, list.accentColor.b, 0.35)
                                      : (hover.hovered ? Theme.glassFill : "transparent")
        HoverHandler { id: hover }
        Text {
            anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; leftMargin: 16; rightMargin: 16 }
            text: model[list.textRole] !== undefined ? model[list.textRole] : ""
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: Theme.text
            font.pixelSize: 14
        }
        TapHandler {
            onTapped: {
                list.forceActiveFocus()
                list.currentIndex = index
                list.chosen(index)
            }
        }
    }
}
