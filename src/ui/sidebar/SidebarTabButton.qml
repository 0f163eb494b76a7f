import QtQuick
import QtQuick.Controls
import Kalvane

// One tab of the sidebar: its symbol and title, tinted by its own accent.
AbstractButton {
    id: root
    property int tab: ContentTab.Live
    property bool isSelected: false
    readonly property bool isHovered: hoverHandler.hovered
    // The button's own tab's accent, not the selected tab's.
    property color accentColor: "#4d99ff"
    readonly property string symbol: ["antenna.radiowaves.left.and.right", "clock.arrow.2.circlepath",
                                      "film", "play.tv"][root.tab]
    readonly property string titleKey: ["nav.live", "nav.catchup", "nav.movies", "nav.series"][root.tab]
    readonly property color foreground: root.isSelected ? Theme.text
                                        : (Theme.dark ? Qt.rgba(1, 1, 1, 0.5) : Theme.textSecondary)

    implicitHeight: row.implicitHeight + 12
    hoverEnabled: true
    HoverHandler { id: hoverHandler }
    FocusRing { radius: 8 }

    background: Rectangle {
        radius: 6
        color: root.isSelected ? Qt.rgba(root.accentColor.r, root.accentColor.g, root.accentColor.b, Theme.dark ? 0.25 : 0.15)
             : root.isHovered ? (Theme.dark ? Qt.rgba(1, 1, 1, 0.05) : Theme.surfaceRaised)
             : "transparent"
        border.width: root.isSelected ? 1 : 0
        border.color: Qt.rgba(root.accentColor.r, root.accentColor.g, root.accentColor.b, 0.3)
    }
    contentItem: Item {
        implicitHeight: row.implicitHeight
        Row {
            id: row
            anchors { left: parent.left; leftMargin: 10; verticalCenter: parent.verticalCenter }
            spacing: 8
            Item {
                width: 18; height: 16
                anchors.verticalCenter: parent.verticalCenter
                TintedIcon {
                    anchors.centerIn: parent
                    symbol: root.symbol
                    size: 13
                    color: root.foreground
                }
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: Lang.revision, Lang.localized(root.titleKey)
                textFormat: Text.PlainText
                font.pixelSize: 12
                font.weight: root.isSelected ? Font.DemiBold : Font.Normal
                color: root.foreground
            }
        }
    }
}
