import QtQuick
import Kalvane

// A carousel card's poster with rounded corners, from images rounded once
// when they load (no mask drawn every frame). The image made at the card's
// resting size always shows; the focused card lays the one made at its
// focused size over it, so the corners keep their radius at both sizes.
Item {
    id: root
    property url source             // empty: nothing loads
    property size restSize: Qt.size(180, 270)
    property size focusedSize: Qt.size(225, 338)
    property real focusAmount: 0    // 0 resting .. 1 focused
    property real radius: 12
    property real blur: 0           // far cards: the resting image blurred
    readonly property int status: poster.status
    // Nothing to load (no address, or one we do not load) or it failed: the
    // card shows its placeholder.
    readonly property bool failed: poster.source.toString().length === 0 || poster.status === Image.Error
    readonly property bool loading: !failed && poster.status !== Image.Ready

    readonly property real dpr: Screen.devicePixelRatio

    Image {
        id: poster
        objectName: "poster"
        anchors.fill: parent
        source: PosterImages.rounded(root.source, root.radius * root.dpr, root.blur * root.dpr)
        sourceSize: Qt.size(Math.ceil(root.restSize.width * root.dpr), Math.ceil(root.restSize.height * root.dpr))
        asynchronous: true
        smooth: true
        visible: status === Image.Ready
    }
    Loader {
        anchors.fill: parent
        active: root.focusAmount > 0 && poster.source.toString().length > 0
        sourceComponent: Image {
            objectName: "focusedPoster"
            source: PosterImages.rounded(root.source, root.radius * root.dpr, 0)
            sourceSize: Qt.size(Math.ceil(root.focusedSize.width * root.dpr), Math.ceil(root.focusedSize.height * root.dpr))
            asynchronous: true
            smooth: true
            opacity: root.focusAmount
            visible: status === Image.Ready
        }
    }
}
