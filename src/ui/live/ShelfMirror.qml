import QtQuick

// The glass slab's mirror under the focused shelf card, as tall as the card.
Rectangle {
    objectName: "shelfMirror"
    radius: 18
    opacity: 0.5
    gradient: Gradient {
        GradientStop { position: 0; color: Qt.rgba(1, 1, 1, 0.06 * 0.8) }
        GradientStop { position: 1; color: "transparent" }
    }
}
