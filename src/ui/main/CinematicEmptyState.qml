import QtQuick
import Kalvane

// A tab with nothing to list: the tab's symbol and one line.
Item {
    id: empty
    property int tab: ContentTab.Live
    readonly property string symbol: tab === ContentTab.Catchup ? "clock.arrow.2.circlepath"
                                   : tab === ContentTab.Movies ? "film"
                                   : tab === ContentTab.Series ? "play.tv"
                                   : "antenna.radiowaves.left.and.right"
    Column {
        anchors.centerIn: parent
        spacing: 16
        TintedIcon {
            objectName: "emptySymbol"
            anchors.horizontalCenter: parent.horizontalCenter
            symbol: empty.symbol
            size: 50
            color: Qt.rgba(Theme.textSecondary.r, Theme.textSecondary.g, Theme.textSecondary.b, 0.6)
        }
        Text {
            objectName: "emptyText"
            anchors.horizontalCenter: parent.horizontalCenter
            text: Lang.revision, Lang.localized("empty.no_content")
            textFormat: Text.PlainText
            color: Theme.textSecondary
            font.pixelSize: 17
            font.weight: Font.DemiBold
        }
    }
}
