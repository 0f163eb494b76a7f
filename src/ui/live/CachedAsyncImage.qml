import QtQuick
import Kalvane

// One image loaded through the app's image cache, with the caller's
// placeholder shown until it is there (and when it cannot be had).
Item {
    id: root
    property url url
    property alias phase: loader.phase
    property alias radius: loader.radius
    property alias fillMode: loader.fillMode
    property Component placeholder: null

    ImageLoader {
        id: loader
        objectName: "imageLoader"
        anchors.fill: parent
        url: root.url
    }
    Loader {
        anchors.fill: parent
        active: loader.phase !== ImageLoader.Success && root.placeholder !== null
        sourceComponent: root.placeholder
    }
    function reload() { loader.reload() }
}
