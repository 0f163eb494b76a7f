import QtQuick
import Kalvane

// A soft accent glow under a carousel's cards.
Item {
    id: reflection
    property color accentColor: Theme.accent
    implicitWidth: 500
    implicitHeight: 50

    // An ellipse: a circle squeezed vertically, filled from the centre out.
    Item {
        width: 500
        height: 500
        anchors.centerIn: parent
        transform: Scale { origin.x: 250; origin.y: 250; yScale: 50 / 500 }
        // A radial fill from radius 10 to 250: accent 0.1, accent 0.03, clear.
        Canvas {
            anchors.fill: parent
            property color tint: reflection.accentColor
            onTintChanged: requestPaint()
            onPaint: {
                const ctx = getContext("2d")
                ctx.reset()
                const g = ctx.createRadialGradient(250, 250, 10, 250, 250, 250)
                g.addColorStop(0, Qt.rgba(tint.r, tint.g, tint.b, 0.1))
                g.addColorStop(0.5, Qt.rgba(tint.r, tint.g, tint.b, 0.03))
                g.addColorStop(1, Qt.rgba(tint.r, tint.g, tint.b, 0))
                ctx.fillStyle = g
                ctx.beginPath()
                ctx.arc(250, 250, 250, 0, Math.PI * 2)
                ctx.fill()
            }
        }
    }
}
