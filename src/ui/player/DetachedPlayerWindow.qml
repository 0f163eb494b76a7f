import QtQuick
import QtQuick.Window
import Kalvane

// The detached player window. Made once by DetachedPlayerWindowController,
// which shows it, rebuilds its controls on each opening and moves the video
// in and out; closing only hides it.
Window {
    id: win
    objectName: "detachedPlayerWindow"
    title: (Lang.revision, Lang.localized("player.window_title"))
    width: 960
    height: 540
    minimumWidth: 480
    minimumHeight: 270
    color: "black"

    // The host holds the video only between an opening and the close.
    property bool hostActive: false

    function takeVideo() { host.takeVideo() }
    function openHost() { win.hostActive = true; host.takeVideo() }
    function closeHost() { host.releaseVideo(); win.hostActive = false }
    function rebuildOverlay() { overlay.active = false; overlay.active = true }

    // Escape that no menu or sheet of the window took (they live on its
    // overlay, outside this item): out of full screen first, else the
    // window closes, as its close button does.
    Item {
        id: keys
        objectName: "detachedKeys"
        anchors.fill: parent
        focus: true
        Keys.onEscapePressed: {
            if (win.visibility === Window.FullScreen)
                win.showNormal()
            else
                win.close()
        }

        VideoHost {
            id: host
            objectName: "detachedVideoHost"
            anchors.fill: parent
            place: "detached"
            active: win.hostActive
        }

        Loader {
            id: overlay
            objectName: "detachedOverlay"
            anchors.fill: parent
            active: false
            // Built over the window's first frames rather than in the turn that
            // opens it, which already waits for the window's first frame.
            asynchronous: true
            sourceComponent: DetachedOverlayView {}
        }
    }
}
