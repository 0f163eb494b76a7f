import QtQuick
import QtQuick.Controls

// A menu picker that always shows `selectedIndex`: after a new model (a
// language change relabels the choices) and after a pick the owner refused.
ComboBox {
    id: picker
    property int selectedIndex: -1
    signal picked(int index)

    currentIndex: selectedIndex
    onSelectedIndexChanged: currentIndex = selectedIndex
    onModelChanged: Qt.callLater(() => picker.currentIndex = picker.selectedIndex)
    onActivated: index => {
        picked(index)
        currentIndex = selectedIndex
    }
}
