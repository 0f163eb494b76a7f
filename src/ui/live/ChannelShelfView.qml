import QtQuick
import Kalvane

// Stand-in until the live channel browser lands; the real view keeps these
// properties: mainModel, contentArea (its `channels` model, chooseChannel(row),
// focusChannel(row)), accentColor.
StandInList {
    objectName: "ChannelShelfView"
    required property MainWindowModel mainModel
    required property ContentAreaModel contentArea
    model: contentArea.channels
    textRole: "name"
    onChosen: row => contentArea.chooseChannel(row)
    onFocused: row => contentArea.focusChannel(row)
}
