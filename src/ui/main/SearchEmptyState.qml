import QtQuick
import QtQuick.Controls
import Kalvane

// No item matches the search: the echoed text and a button that clears it.
Rectangle {
    id: state
    property string searchText: ""
    signal clear()
    color: Theme.dark ? Qt.rgba(1, 1, 1, 0.05) : Qt.rgba(0, 0, 0, 0.05)

    Column {
        anchors.centerIn: parent
        width: parent.width - 40
        spacing: 16
        TintedIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            symbol: "magnifyingglass"
            size: 48
            color: Qt.rgba(Theme.textSecondary.r, Theme.textSecondary.g, Theme.textSecondary.b, 0.6)
        }
        Text {
            objectName: "noResultsText"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: Lang.revision, Lang.format("search.no_results", [state.searchText])
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.text
            font.pixelSize: 17
            font.weight: Font.DemiBold
        }
        AbstractButton {
            objectName: "clearSearchButton"
            anchors.horizontalCenter: parent.horizontalCenter
            padding: 0
            onClicked: state.clear()
            contentItem: Text {
                leftPadding: 16; rightPadding: 16; topPadding: 8; bottomPadding: 8
                text: Lang.revision, Lang.localized("search.clear")
                textFormat: Text.PlainText
                color: "#0A84FF"
                font.pixelSize: 14
            }
            background: Rectangle {
                radius: 8
                color: Qt.rgba(Theme.background.r, Theme.background.g, Theme.background.b, 0.4)
            }
        }
    }
}
