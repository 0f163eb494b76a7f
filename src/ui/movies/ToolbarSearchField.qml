import QtQuick
import QtQuick.Controls
import Kalvane

// The search field of the movie and series toolbars: magnifier, a 140 point
// text field and, while there is text, a clear button. Made narrower than
// that, the text field gives up the difference.
Rectangle {
    id: box
    property string text
    property string placeholder
    property string fieldName: "searchField"
    signal edited(string text)
    signal cleared()
    readonly property alias field: searchField

    // All but the text field; the field takes what the box has beyond it.
    readonly property real chromeWidth: 16 + magnifier.width + searchRow.spacing
                                        + (clearButton.visible ? searchRow.spacing + clearButton.width : 0)
    implicitWidth: chromeWidth + 140
    implicitHeight: searchRow.implicitHeight + 10
    radius: 7
    color: Theme.dark ? Qt.rgba(1, 1, 1, 0.05) : Qt.rgba(0, 0, 0, 0.05)
    FocusRing { target: box; shown: searchField.activeFocus; inset: -2 }
    Row {
        id: searchRow
        anchors.centerIn: parent
        spacing: 6
        TintedIcon { id: magnifier; anchors.verticalCenter: parent.verticalCenter; symbol: "magnifyingglass"; size: 11; color: "gray" }
        TextField {
            id: searchField
            objectName: box.fieldName
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(0, box.width - box.chromeWidth)
            placeholderText: box.placeholder
            text: box.text
            onTextEdited: box.edited(text)
            // Escape empties a field with text; an empty one lets it pass on.
            Keys.onEscapePressed: event => {
                event.accepted = searchField.text.length > 0
                if (event.accepted)
                    box.cleared()
            }
            font.pixelSize: 11
            color: Theme.text
            placeholderTextColor: Theme.textSecondary
            background: null
            padding: 0
        }
        AbstractButton {
            id: clearButton
            objectName: "clearSearchButton"
            anchors.verticalCenter: parent.verticalCenter
            visible: box.text.length > 0
            implicitWidth: 12; implicitHeight: 12
            focusPolicy: Qt.NoFocus
            onClicked: box.cleared()
            contentItem: TintedIcon { symbol: "xmark.circle.fill"; size: 10; color: "gray" }
            background: null
        }
    }
}
