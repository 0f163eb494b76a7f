import QtQuick

// A view cell's content. While `staggered` it is built in the background, a
// few cells per frame, so no single frame carries a whole screen of them;
// otherwise at once, so a row scrolled in never shows up empty. It is not
// shown while half built.
Loader {
    property bool staggered: false
    asynchronous: staggered
    visible: status === Loader.Ready
}
