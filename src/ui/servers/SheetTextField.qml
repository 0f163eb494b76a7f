import QtQuick
import QtQuick.Controls
import Kalvane

// The input field of the sheets: no border, a soft fill, rounded.
TextField {
    id: field
    property bool invalid: false
    leftPadding: 10
    rightPadding: 10
    topPadding: 9
    bottomPadding: 9
    color: Theme.text
    placeholderTextColor: ScreenPalette.alpha(Theme.textSecondary, 0.7)
    selectionColor: ScreenPalette.alpha(ScreenPalette.blue, 0.5)
    selectedTextColor: Theme.text
    font.pixelSize: 14
    inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
    selectByMouse: true
    background: Rectangle {
        radius: 8
        color: Theme.dark ? Qt.rgba(1, 1, 1, 0.08) : Qt.rgba(0, 0, 0, 0.05)
        border.width: field.invalid || field.activeFocus ? 1 : 0
        border.color: field.invalid ? ScreenPalette.alpha(ScreenPalette.red, 0.8) : ScreenPalette.alpha(ScreenPalette.blue, 0.7)
    }
}
