import QtQuick
import QtQuick.Controls
import Kalvane

// A caption above one input, with the input's message below it.
Column {
    id: labelled
    property string caption
    property string error
    default property alias input: holder.data
    spacing: 5
    width: parent ? parent.width : 300

    Text {
        visible: labelled.caption.length > 0
        text: labelled.caption
        textFormat: Text.PlainText
        color: Theme.textSecondary
        font.pixelSize: 12
    }
    Item {
        id: holder
        width: labelled.width
        height: childrenRect.height
    }
    Text {
        objectName: "fieldError"
        visible: labelled.error.length > 0
        width: labelled.width
        text: labelled.error
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: ScreenPalette.red
        font.pixelSize: 11
    }
}
