import QtQuick
import Kalvane

// The card under the mini player telling what plays: the guide of a channel,
// a movie's facts, a series episode. Hidden (taking no space) unless the
// built-in player plays or opens something.
Item {
    id: root
    objectName: "MiniPlayerContextPanel"
    property ContextPanelModel model: ContextPanelModel {}
    readonly property color accent: root.model.accentColor
    readonly property bool dark: Theme.dark
    readonly property bool shown: root.model.shown
    implicitHeight: shown ? card.implicitHeight + 8 : 0
    visible: implicitHeight > 0 || fade.running
    clip: true

    Behavior on implicitHeight { NumberAnimation { duration: 350; easing.type: Easing.InOutQuad } }

    Item {
        id: card
        objectName: "contextCard"
        x: 10
        width: parent.width - 20
        implicitHeight: content.implicitHeight + 24
        height: implicitHeight
        opacity: root.shown ? 1 : 0
        y: root.shown ? 0 : 12
        Behavior on opacity { NumberAnimation { id: fade; duration: 350; easing.type: Easing.InOutQuad } }
        Behavior on y { NumberAnimation { duration: 350; easing.type: Easing.InOutQuad } }

        // Shadow in the accent colour.
        Rectangle {
            anchors.fill: parent
            anchors.topMargin: 4
            anchors.bottomMargin: -4
            radius: 14
            color: Qt.rgba(root.accent.r, root.accent.g, root.accent.b, 0.08)
        }
        Rectangle {
            anchors.fill: parent
            radius: 14
            color: root.dark ? Qt.rgba(0.12, 0.12, 0.14, 0.85) : Qt.rgba(0.98, 0.98, 0.99, 0.85)
        }
        Rectangle {
            anchors.fill: parent
            radius: 14
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: Qt.rgba(root.accent.r, root.accent.g, root.accent.b, 0.1) }
                GradientStop { position: 1; color: Qt.rgba(root.accent.r, root.accent.g, root.accent.b, 0) }
            }
            Behavior on opacity { NumberAnimation { duration: 350 } }
        }
        Rectangle {
            anchors.fill: parent
            radius: 14
            color: "transparent"
            border.width: 1
            border.color: Qt.rgba(root.accent.r, root.accent.g, root.accent.b, 0.2)
        }

        Item {
            id: content
            x: 12; y: 12
            width: parent.width - 24
            implicitHeight: loader.item ? loader.item.implicitHeight : 0
            Loader {
                id: loader
                width: parent.width
                sourceComponent: root.model.contentType === ContextPanelModel.Live ? liveView
                               : root.model.contentType === ContextPanelModel.Movie ? movieView
                               : root.model.contentType === ContextPanelModel.Series ? seriesView
                               : null
            }
        }
    }

    Component { id: liveView; LiveContextView { model: root.model.live; accentColor: root.accent } }
    Component { id: movieView; MovieContextView { model: root.model.movie; accentColor: root.accent } }
    Component { id: seriesView; SeriesContextView { model: root.model.series; accentColor: root.accent } }
}
