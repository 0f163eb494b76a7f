import QtQuick
import QtQuick.Controls
import Kalvane

// One category of the sidebar: symbol, name and count, with the selected,
// hovered, locked and blocked-but-open looks.
AbstractButton {
    id: root
    // Filled from the sidebar model's roles of the same names.
    required property string name
    required property string symbol
    required property bool isSelected
    required property bool isLocked
    required property bool isAdult
    property int count: 0
    property color accentColor: "#4d99ff"
    // Colour changes fade unless the row is being given another category.
    property bool animated: true
    readonly property bool isHovered: hoverHandler.hovered
    readonly property bool dark: Theme.dark
    readonly property color orange: "#ff9f0a"

    readonly property color symbolColor: isLocked ? orange
                                       : isAdult ? Qt.rgba(0.2, 0.78, 0.35, 0.8)
                                       : isSelected ? accentColor
                                       : (dark ? Qt.rgba(1, 1, 1, 0.4) : Qt.rgba(0, 0, 0, 0.3))
    readonly property color nameColor: isSelected ? Theme.text
                                     : isLocked ? "gray"
                                     : (dark ? Qt.rgba(1, 1, 1, 0.7) : Theme.textSecondary)

    implicitHeight: 22 + 14
    hoverEnabled: true
    HoverHandler { id: hoverHandler }
    // The whole name of a shortened one, as plain text: names come from the provider.
    PlainToolTip {
        objectName: "nameToolTip"
        visible: root.isHovered && nameText.truncated
        text: root.name
        delay: 500
    }

    background: Item {
        Rectangle {
            anchors.fill: parent
            radius: 8
            visible: root.isSelected || root.isLocked || root.isHovered
            color: root.isSelected ? (root.dark ? Qt.rgba(1, 1, 1, 0.08)
                                                : Qt.rgba(root.accentColor.r, root.accentColor.g, root.accentColor.b, 0.1))
                 : root.isLocked ? Qt.rgba(1, 0.62, 0.04, 0.05)
                 : (root.dark ? Qt.rgba(1, 1, 1, 0.04) : Theme.surfaceRaised)
            border.width: root.isSelected || root.isLocked ? 1 : 0
            border.color: root.isSelected ? Qt.rgba(root.accentColor.r, root.accentColor.g, root.accentColor.b, 0.2)
                                          : Qt.rgba(1, 0.62, 0.04, 0.15)
            Behavior on color { enabled: root.animated; ColorAnimation { duration: 100; easing.type: Easing.InOutQuad } }
        }
        // Accent bar along the leading edge of the selected row.
        Rectangle {
            objectName: "accentBar"
            visible: root.isSelected
            x: 0; y: 4
            width: 3; height: parent.height - 8
            radius: 2
            color: root.accentColor
        }
    }

    contentItem: Item {
        implicitHeight: 22
        TintedIcon {
            id: symbol
            anchors { left: parent.left; leftMargin: 10 + 4; verticalCenter: parent.verticalCenter }
            size: 14
            symbol: root.isLocked ? "lock.fill" : root.isAdult ? "lock.open.fill" : root.symbol
            color: root.symbolColor
        }
        Text {
            id: nameText
            objectName: "categoryName"
            anchors { left: parent.left; leftMargin: 10 + 22 + 10; right: badge.left; rightMargin: 6
                      verticalCenter: parent.verticalCenter }
            text: root.name
            textFormat: Text.PlainText
            // Names of one provider often share a long start ("Performance
            // Live: ..."): keep the end that tells them apart.
            elide: Text.ElideMiddle
            maximumLineCount: 1
            font.pixelSize: 12
            font.weight: root.isSelected ? Font.DemiBold : Font.Normal
            color: root.nameColor
            Behavior on color { enabled: root.animated; ColorAnimation { duration: 150; easing.type: Easing.InOutQuad } }
        }
        // A shared image per size and colour: a new row's badge costs no
        // rasterising of its own rounded corners.
        RoundedPanel {
            id: badge
            objectName: "countBadge"
            anchors { right: parent.right; rightMargin: 10; verticalCenter: parent.verticalCenter }
            visible: root.isLocked || root.count >= 1
            width: visible ? badgeText.implicitWidth + (root.isLocked ? 10 : 12) : 0
            height: badgeText.implicitHeight + 4
            radius: height / 2
            color: root.isLocked ? Qt.rgba(1, 0.23, 0.19, 0.7)
                 : root.isSelected ? Qt.rgba(root.accentColor.r, root.accentColor.g, root.accentColor.b, 0.15)
                 : (root.dark ? Qt.rgba(1, 1, 1, 0.05) : Qt.rgba(0, 0, 0, 0.1))
            Text {
                id: badgeText
                anchors.centerIn: parent
                text: root.isLocked ? "18+" : String(root.count)
                textFormat: Text.PlainText
                font.pixelSize: 9
                font.weight: root.isLocked ? Font.Bold : Font.Medium
                color: root.isLocked ? "white"
                     : root.isSelected ? root.accentColor
                     : (root.dark ? Qt.rgba(1, 1, 1, 0.3) : Qt.rgba(0, 0, 0, 0.3))
            }
        }
    }
}
