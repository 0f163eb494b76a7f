import QtQuick
import Kalvane

// Why nothing plays, over the video of a player place: the controller's
// error while what was asked for does not play (the libVLC player's own
// when there is no controller).
Column {
    id: view
    objectName: "playbackError"
    property QtObject viewModel: null
    property color textColor: Qt.rgba(1, 1, 1, 0.85)
    property real textSize: 11
    property real iconSize: 18
    readonly property string message: viewModel ? viewModel.shownError : (VLCPlayer.hasError ? VLCPlayer.error : "")
    visible: message.length > 0
    spacing: 8

    TintedIcon {
        anchors.horizontalCenter: parent.horizontalCenter
        symbol: "exclamationmark.triangle"
        size: view.iconSize
        color: "#ffcc00"
    }
    Text {
        objectName: "playbackErrorText"
        width: parent.width
        text: view.message
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        maximumLineCount: 4
        elide: Text.ElideRight
        font.pixelSize: view.textSize
        color: view.textColor
    }
}
