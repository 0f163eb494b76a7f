import QtQuick
import Qt5Compat.GraphicalEffects
import Kalvane

// The glow around the focused shelf card.
RectangularGlow {
    property color accentColor: Theme.accent
    glowRadius: 20
    cornerRadius: 18
    color: Qt.rgba(accentColor.r, accentColor.g, accentColor.b, 0.35)
}
