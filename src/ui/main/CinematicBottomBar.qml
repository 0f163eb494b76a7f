import QtQuick
import QtQuick.Controls
import Kalvane

// Remote-style navigation under the main layout: previous, OK, play, next.
Rectangle {
    id: bar
    property string okTextKey: "bottombar.ok_live"
    signal previous()
    signal next()
    signal select()
    signal play()

    implicitHeight: row.implicitHeight + 24
    color: Theme.dark ? Qt.rgba(1, 1, 1, 0.05) : Qt.rgba(0, 0, 0, 0.05)

    Rectangle {
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 1
        color: Theme.separator
    }

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 16
        BottomBarButton { objectName: "previousButton"; symbol: "chevron.left"; onClicked: bar.previous() }
        AbstractButton {
            objectName: "okButton"
            anchors.verticalCenter: parent.verticalCenter
            onClicked: bar.select()
            FocusRing { radius: 10 }
            contentItem: Text {
                leftPadding: 24; rightPadding: 24; topPadding: 8; bottomPadding: 8
                text: Lang.revision, Lang.localized(bar.okTextKey)
                textFormat: Text.PlainText
                font.pixelSize: 13
                font.bold: true
                color: Theme.text
            }
            background: Rectangle {
                radius: 8
                color: Theme.dark ? Qt.rgba(1, 1, 1, 0.05) : Qt.rgba(0, 0, 0, 0.05)
                border.width: 1
                border.color: Theme.separator
            }
        }
        BottomBarButton { objectName: "playButton"; symbol: "play.fill"; onClicked: bar.play() }
        BottomBarButton { objectName: "nextButton"; symbol: "chevron.right"; onClicked: bar.next() }
    }
}
