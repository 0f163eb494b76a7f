import QtQuick
import QtQuick.Controls
import Kalvane

// The one-item context menu of every channel card, made when asked for and
// gone when closed.
Menu {
    id: menu
    objectName: "channelFavoriteMenu"
    property bool favorite: false
    signal toggle()
    // The entry the keyboard is on stands out from the menu (the shared
    // palette's light shade is nearly the menu's own colour).
    palette.light: Theme.accent
    palette.highlightedText: "white"

    MenuItem {
        objectName: "favoriteToggle"
        text: (Lang.revision, Lang.localized(menu.favorite ? "favorites.remove" : "favorites.add"))
        icon.source: Icons.url(menu.favorite ? "star.slash" : "star")
        icon.color: Theme.text
        onTriggered: menu.toggle()
    }
    // Closed, it gives the keyboard back to the layout that opened it.
    FocusReturn { popup: menu }
    onClosed: destroy()
}
