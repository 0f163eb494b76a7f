import QtQuick
import Kalvane

// A bundled symbol drawn in one colour (its alpha fades the whole icon).
TintedSymbol {
    property real size: 16
    implicitWidth: size
    implicitHeight: size
    color: Theme.text
}
