import QtQuick
import QtQuick.Controls

// A tooltip for words that come from outside (a provider's names, a server's
// replies): shown as they stand, so markup in them is never interpreted and
// nothing they name is fetched. Looks like the app's other tooltips.
ToolTip {
    id: tip
    contentItem: Text {
        text: tip.text
        textFormat: Text.PlainText
        font: tip.font
        wrapMode: Text.Wrap
        color: tip.palette.toolTipText
    }
}
