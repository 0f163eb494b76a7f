import QtQuick
import Qt5Compat.GraphicalEffects
import Kalvane

// The current subtitle cue over the video, in the stored style: scaled with
// the height of the area, near its bottom edge, faded in and out.
Item {
    id: view
    // The manager whose currentText is drawn (the shared one by default).
    property var subtitleManager: Subtitles
    // Shortens every fade (tests).
    property alias timeScale: overlay.timeScale
    readonly property alias displayedText: overlay.displayedText
    // The height at the bottom that the player's controls cover (0 while
    // they are hidden).
    property real bottomInset: 0
    readonly property real textSize: overlay.textSize(SubtitleStyle.fontSize, height, SubtitleStyle.autoScale)

    anchors.fill: parent

    SubtitleOverlayModel {
        id: overlay
        // The cue as rich text: escaped by the manager, with only the file's
        // own italic, bold and underline as tags.
        currentText: view.subtitleManager ? view.subtitleManager.currentStyledText : ""
    }
    // The shadow's effect compiles its shader when it is made, and the
    // compiler keeps megabytes from then on: it is made once there are
    // subtitles to draw, and kept.
    readonly property bool shadowNeeded: SubtitleStyle.textShadow
        && (overlay.displayedText.length > 0 || (subtitleManager ? subtitleManager.isLoaded === true : false))
    property bool shadowMade: false
    onShadowNeededChanged: if (shadowNeeded) shadowMade = true
    Component.onCompleted: {
        overlay.appear()
        if (shadowNeeded)
            shadowMade = true
    }

    // Text, shadow and box are one layer; the fade acts on it as a whole.
    // Lines wrap near the width of the video, as players do, and the box
    // fits them.
    Item {
        id: block
        objectName: "subtitleBlock"
        visible: overlay.displayedText.length > 0
        width: Math.ceil(label.contentWidth) + 2 * padX
        height: label.implicitHeight + 2 * padY
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        // Above the player's bottom band (scrub bar, times, buttons) while
        // it shows, so the cue never sits under the time labels.
        anchors.bottomMargin: Math.max(0.06 * view.height, lift)
        // Only the lift glides; a new size of the video applies at once.
        property real lift: view.bottomInset > 0 ? view.bottomInset + 12 : 0
        Behavior on lift {
            NumberAnimation { duration: 250 * overlay.timeScale; easing.type: Easing.InOutQuad }
        }
        readonly property real padX: 0.5 * view.textSize
        readonly property real padY: 0.4 * view.textSize
        readonly property real maxTextWidth: Math.max(1, 0.9 * view.width - 2 * padX)
        layer.enabled: true
        opacity: overlay.isVisible ? 1 : 0
        Behavior on opacity {
            NumberAnimation { duration: overlay.fadeDuration; easing.type: Easing.InOutQuad }
        }

        // The unwrapped width of the cue's lines.
        Text {
            id: measure
            visible: false
            text: overlay.displayedText
            textFormat: Text.StyledText
            font: label.font
        }

        Rectangle {
            objectName: "subtitleBox"
            anchors.fill: parent
            radius: 8
            color: SubtitleStyle.backgroundTransparent
                   ? "transparent"
                   : Qt.rgba(SubtitleStyle.backgroundColor.r, SubtitleStyle.backgroundColor.g,
                             SubtitleStyle.backgroundColor.b,
                             SubtitleStyle.backgroundColor.a * SubtitleStyle.backgroundOpacity)
        }
        Text {
            id: label
            objectName: "subtitleText"
            x: (block.width - width) / 2
            y: block.padY
            width: Math.min(Math.ceil(measure.implicitWidth) + 1, block.maxTextWidth)
            text: overlay.displayedText
            // Safe as rich text: the manager escapes the file's text and
            // adds only <i>, <b>, <u> and <br>.
            textFormat: Text.StyledText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font.family: SubtitleStyle.fontName
            font.pixelSize: Math.max(1, view.textSize)
            color: SubtitleStyle.textColor
            visible: !SubtitleStyle.textShadow
        }
        Loader {
            anchors.fill: label
            active: view.shadowMade
            sourceComponent: DropShadow {
                objectName: "subtitleShadow"
                source: label
                visible: SubtitleStyle.textShadow
                horizontalOffset: 0
                verticalOffset: 0
                radius: SubtitleStyle.shadowRadius
                samples: Math.max(1, Math.round(2 * radius + 1))
                color: Qt.rgba(SubtitleStyle.shadowColor.r, SubtitleStyle.shadowColor.g, SubtitleStyle.shadowColor.b,
                               SubtitleStyle.shadowColor.a * SubtitleStyle.shadowOpacity)
            }
        }
    }
}
