import QtQuick
import Kalvane

// One card of the series grid: the grid card of the movies with the number
// of seasons as its badge, a TV placeholder and no favourite menu.
MovieGridCard {
    id: card
    property string seasonBadge     // empty without seasons
    badge: seasonBadge
    badgeColor: Qt.rgba(accentColor.r, accentColor.g, accentColor.b, 0.8)
    placeholderSymbol: "tv"
    canFavorite: false
}
