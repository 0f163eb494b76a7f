import QtQuick
import Qt5Compat.GraphicalEffects
import Kalvane

// A bundled symbol drawn in one colour.
Item {
    id: root
    property string symbol
    property color color: Theme.text
    property real size: 16
    implicitWidth: size
    implicitHeight: size

    Image {
        id: image
        anchors.fill: parent
        source: root.symbol.length > 0 ? Icons.url(root.symbol) : ""
        sourceSize: Qt.size(Math.max(16, root.size * 2), Math.max(16, root.size * 2))
        fillMode: Image.PreserveAspectFit
        smooth: true
        visible: false
    }
    // The overlay takes an opaque colour; the colour's alpha fades the whole icon.
    ColorOverlay {
        anchors.fill: parent
        source: image
        color: Qt.rgba(root.color.r, root.color.g, root.color.b, 1)
        opacity: root.color.a
    }
}
