import QtQuick
import QtQuick.Controls
import Kalvane

// The carousel/grid switch of the movie and series toolbars.
Rectangle {
    id: modeSwitch
    objectName: "viewModeSwitch"
    // "carousel" or "grid": the highlighted button.
    property string current
    property color accentColor: Theme.accent
    signal selected(string mode)

    implicitWidth: modes.implicitWidth + 4
    implicitHeight: modes.implicitHeight + 4
    radius: 8
    color: Qt.rgba(Theme.background.r, Theme.background.g, Theme.background.b, 0.4)
    border.width: 1
    border.color: Qt.rgba(Theme.separator.r, Theme.separator.g, Theme.separator.b, 0.4)
    Row {
        id: modes
        anchors.centerIn: parent
        spacing: 2
        Repeater {
            model: [{ mode: "carousel", symbol: "rectangle.stack", help: "layout.carousel" },
                    { mode: "grid", symbol: "square.grid.3x3", help: "layout.grid" }]
            delegate: AbstractButton {
                id: button
                required property var modelData
                readonly property bool current: modeSwitch.current === modelData.mode
                objectName: "viewMode_" + modelData.mode
                implicitWidth: 26; implicitHeight: 26
                focusPolicy: Qt.TabFocus
                hoverEnabled: true
                FocusRing { radius: 8; inset: -2 }
                ToolTip.visible: hovered
                ToolTip.text: (Lang.revision, Lang.localized(modelData.help))
                onClicked: modeSwitch.selected(modelData.mode)
                background: Rectangle {
                    radius: 6
                    color: button.current ? Qt.rgba(modeSwitch.accentColor.r, modeSwitch.accentColor.g, modeSwitch.accentColor.b, 0.8)
                                          : "transparent"
                }
                contentItem: Item {
                    TintedIcon {
                        anchors.centerIn: parent
                        symbol: button.modelData.symbol
                        size: 12
                        color: button.current ? "white" : Theme.textSecondary
                    }
                }
            }
        }
    }
}
