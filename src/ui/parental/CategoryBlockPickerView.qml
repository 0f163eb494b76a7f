import QtQuick
import QtQuick.Controls
import Kalvane

// Blocks and unblocks single categories of one catalogue (live by name,
// movies by id), with search and the two bulk actions.
Rectangle {
    id: root
    property alias type: picker.type
    property alias parental: picker.parental
    property alias sourceManager: picker.sources
    readonly property CategoryPickerModel model: picker
    signal closeRequested()

    implicitWidth: 500
    implicitHeight: 600
    color: Qt.rgba(0, 0, 0, 0.95)

    CategoryPickerModel {
        id: picker
        parental: ParentalControlManager
        sources: SourceManager
    }

    Column {
        anchors.fill: parent
        spacing: 0

        Rectangle {
            width: parent.width
            height: 56
            color: Qt.rgba(0, 0, 0, 0.8)
            Text {
                objectName: "pickerTitle"
                anchors { left: parent.left; leftMargin: 16; verticalCenter: parent.verticalCenter }
                text: picker.title
                textFormat: Text.PlainText
                color: "white"
                font.pixelSize: 20
                font.bold: true
            }
            Row {
                anchors { right: parent.right; rightMargin: 16; verticalCenter: parent.verticalCenter }
                spacing: 10
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: badge.implicitWidth + 16
                    height: badge.implicitHeight + 8
                    radius: 4
                    color: Qt.rgba(1, 0.62, 0.04, 0.1)
                    Text {
                        id: badge
                        objectName: "pickerBadge"
                        anchors.centerIn: parent
                        text: picker.badgeText
                        textFormat: Text.PlainText
                        color: "#FF9F0A"
                        font.pixelSize: 12
                    }
                }
                AbstractButton {
                    objectName: "pickerClose"
                    FocusRing { radius: 14 }
                    anchors.verticalCenter: parent.verticalCenter
                    width: 22
                    height: 22
                    onClicked: root.closeRequested()
                    contentItem: TintedIcon { symbol: "xmark.circle.fill"; size: 20; color: "#8E8E93" }
                }
            }
        }
        Rectangle { width: parent.width; height: 1; color: Qt.rgba(0.56, 0.56, 0.58, 0.3) }

        Item {
            width: parent.width
            height: 60
            Rectangle {
                anchors { fill: parent; margins: 12 }
                radius: 8
                color: Qt.rgba(1, 1, 1, 0.05)
                TintedIcon {
                    id: searchIcon
                    anchors { left: parent.left; leftMargin: 10; verticalCenter: parent.verticalCenter }
                    symbol: "magnifyingglass"
                    size: 14
                    color: "#8E8E93"
                }
                FocusRing { radius: 11; shown: searchField.activeFocus }
                TextField {
                    id: searchField
                    objectName: "pickerSearch"
                    anchors { left: searchIcon.right; right: parent.right; verticalCenter: parent.verticalCenter; leftMargin: 6 }
                    placeholderText: (Lang.revision, Lang.localized("parental.ui.search_categories"))
                    placeholderTextColor: "#8E8E93"
                    color: "white"
                    font.pixelSize: 13
                    background: null
                    text: picker.searchText
                    onTextEdited: picker.searchText = text
                }
            }
        }

        Item {
            width: parent.width
            height: 38
            Row {
                anchors { left: parent.left; leftMargin: 12; top: parent.top }
                spacing: 10
                TintButton {
                    objectName: "blockAllAdult"
                    label: (Lang.revision, Lang.localized("parental.ui.block_all_adult"))
                    tint: "#FF453A"
                    textSize: 12
                    onClicked: picker.blockAllAdult()
                }
                TintButton {
                    objectName: "unblockAll"
                    label: (Lang.revision, Lang.localized("parental.ui.unblock_all"))
                    tint: "#30D158"
                    textSize: 12
                    onClicked: picker.unblockAll()
                }
            }
        }

        ListView {
            id: list
            objectName: "pickerList"
            width: parent.width
            height: root.height - 56 - 1 - 60 - 38
            clip: true
            model: picker
            ScrollBar.vertical: ScrollBar {}
            // One Tab stop for the whole list: Up and Down move a ring over the
            // rows, the page keys, Home and End jump, Space or Return locks or
            // unlocks the ringed row.
            activeFocusOnTab: true
            keyNavigationEnabled: true
            highlightFollowsCurrentItem: false
            function moveTo(row) {
                if (count === 0)
                    return
                currentIndex = Math.max(0, Math.min(count - 1, row))
                positionViewAtIndex(currentIndex, ListView.Contain)
            }
            Keys.onPressed: event => {
                const page = Math.max(1, Math.floor(list.height / 30) - 1)
                switch (event.key) {
                case Qt.Key_Space:
                case Qt.Key_Return:
                case Qt.Key_Enter:
                    if (list.currentItem)
                        picker.toggle(list.currentItem.categoryId)
                    break
                case Qt.Key_Home: moveTo(0); break
                case Qt.Key_End: moveTo(count - 1); break
                case Qt.Key_PageUp: moveTo(currentIndex - page); break
                case Qt.Key_PageDown: moveTo(currentIndex + page); break
                default: return
                }
                event.accepted = true
            }
            delegate: Rectangle {
                id: row
                required property int index
                required property string categoryId
                required property string name
                required property bool blocked
                required property bool adultMark
                width: ListView.view.width
                height: 30
                color: blocked ? Qt.rgba(1, 0.27, 0.23, 0.05) : "transparent"
                FocusRing { shown: list.activeFocus && row.ListView.isCurrentItem; inset: 1; radius: 6 }
                Row {
                    anchors { left: parent.left; leftMargin: 16; verticalCenter: parent.verticalCenter }
                    spacing: 6
                    TintedIcon {
                        visible: adultMark
                        symbol: "exclamationmark.triangle.fill"
                        size: 10
                        color: "#FF9F0A"
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Text {
                        text: name
                        textFormat: Text.PlainText
                        color: blocked ? "#FF453A" : "white"
                        font.pixelSize: 13
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
                AbstractButton {
                    objectName: "lock_" + categoryId
                    // The list is the Tab stop, not each of its locks.
                    focusPolicy: Qt.NoFocus
                    anchors { right: parent.right; rightMargin: 16; verticalCenter: parent.verticalCenter }
                    width: 18
                    height: 18
                    onClicked: {
                        list.currentIndex = row.index
                        picker.toggle(categoryId)
                    }
                    contentItem: TintedIcon {
                        symbol: blocked ? "lock.fill" : "lock.open"
                        size: 13
                        color: blocked ? "#FF453A" : "#8E8E93"
                    }
                }
            }
        }
    }
}
