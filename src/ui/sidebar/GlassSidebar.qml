import QtQuick
import QtQuick.Controls
import Kalvane

// Stand-in until the sidebar lands: the four tabs and the settings button.
// The real one keeps the property mainModel; it writes NavigationState
// (selectedTab, selectedCategory) and mainModel.showSettings.
Rectangle {
    id: sidebar
    objectName: "GlassSidebar"
    required property MainWindowModel mainModel
    color: Theme.glassFill

    Column {
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 12 }
        spacing: 6
        Repeater {
            model: [{ tab: ContentTab.Live, key: "nav.live" }, { tab: ContentTab.Catchup, key: "nav.catchup" },
                    { tab: ContentTab.Movies, key: "nav.movies" }, { tab: ContentTab.Series, key: "nav.series" }]
            delegate: AbstractButton {
                required property var modelData
                readonly property bool current: NavigationState.selectedTab === modelData.tab
                objectName: "tab_" + modelData.key
                width: parent.width
                height: 36
                onClicked: {
                    NavigationState.selectedTab = modelData.tab
                    NavigationState.selectedCategory = null
                }
                background: Rectangle {
                    radius: 8
                    color: parent.current ? Qt.rgba(sidebar.mainModel.accentColor.r, sidebar.mainModel.accentColor.g,
                                                    sidebar.mainModel.accentColor.b, 0.3) : "transparent"
                }
                contentItem: Text {
                    leftPadding: 10
                    verticalAlignment: Text.AlignVCenter
                    text: Lang.revision, Lang.localized(modelData.key)
                    textFormat: Text.PlainText
                    color: Theme.text
                    font.pixelSize: 13
                    font.weight: parent.current ? Font.DemiBold : Font.Normal
                }
            }
        }
    }
    AbstractButton {
        objectName: "settingsButton"
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 12 }
        height: 36
        onClicked: sidebar.mainModel.showSettings = true
        contentItem: Text {
            leftPadding: 10
            verticalAlignment: Text.AlignVCenter
            text: Lang.revision, Lang.localized("nav.settings")
            textFormat: Text.PlainText
            color: Theme.textSecondary
            font.pixelSize: 13
        }
        background: Rectangle { radius: 8; color: parent.hovered ? Theme.glassFill : "transparent" }
    }
    Rectangle { anchors { right: parent.right; top: parent.top; bottom: parent.bottom } width: 1; color: Theme.separator }
}
