/*
 * Turns a symbol name used by the screens into the address of an SVG bundled in the application's
 * resources. url() is the entry point: it asks fileFor() for the base name of the image and wraps
 * that in a fixed qrc path. The name table is the only state; it is shared by all callers and
 * constant once built, so the calls need no particular order.
 */
#include "ui/app/Icons.h"

namespace kalvane {

QString Icons::fileFor(const QString &symbol)
{
    // symbol name -> file under icons/ (without extension)
    static const QHash<QString, QString> table = {
        {"tv.and.mediabox.fill", "tv"},
        {"tv", "tv"},
        {"gearshape", "gear"},
        {"gearshape.fill", "gear"},
        {"plus", "plus"},
        {"plus.circle.fill", "plus"},
        {"play.fill", "play"},
        {"server.rack", "server"},
        {"questionmark.circle", "question"},
        // Start screen and server sheets
        {"tv.and.mediabox", "tv-outline"},
        {"chevron.left", "chevron-left"},
        {"checkmark", "checkmark"},
        {"checkmark.circle.fill", "checkmark-circle"},
        {"xmark", "xmark"},
        {"xmark.circle.fill", "xmark-circle"},
        {"exclamationmark.triangle.fill", "warning"},
        {"questionmark.circle.fill", "question-fill"},
        {"list.bullet", "list"},
        {"square.grid.2x2", "grid"},
        {"line.3.horizontal.decrease.circle", "filter"},
        {"line.3.horizontal.decrease.circle.fill", "filter-fill"},
        {"bolt.circle", "bolt-circle"},
        {"bolt.fill", "bolt"},
        {"wifi.slash", "wifi-slash"},
        {"star.fill", "star"},
        {"pencil", "pencil"},
        {"trash", "trash"},
        {"arrow.triangle.2.circlepath", "reconnect"},
        {"antenna.radiowaves.left.and.right", "antenna"},
        {"doc.text", "doc"},
        {"play.rectangle.fill", "play-rectangle"},
        // Main window
        {"calendar", "calendar"},
        {"square.stack.3d.up", "stack"},
        {"rectangle.grid.1x2", "rect-grid-1x2"},
        {"square.grid.3x3", "grid-3x3"},
        {"chevron.right", "chevron-right"},
        {"clock.arrow.2.circlepath", "clock-arrows"},
        {"film", "film"},
        {"play.tv", "play-tv"},
        {"sparkles", "sparkles"},
        {"arrow.right", "arrow-right"},
        {"folder", "folder"},
        // Parental control
        {"lock.fill", "lock"},
        {"lock.open.fill", "lock-open"},
        {"lock.open", "lock-open-outline"},
        {"lock.shield", "lock-shield"},
        {"lock.shield.fill", "lock-shield"},
        {"shield.lefthalf.filled", "shield-half"},
        {"shield.checkered", "shield-check"},
        {"eye.slash", "eye-slash"},
        {"text.magnifyingglass", "text-magnifier"},
        {"folder.badge.minus", "folder-minus"},
        {"timer", "timer"},
        {"key.fill", "key"},
        {"wand.and.stars", "wand"},
        {"info.circle", "info-circle"},
        {"clock.arrow.circlepath", "clock-arrow"},
        {"delete.backward", "delete-backward"},
        {"magnifyingglass", "magnifier"},
        // Programme guide and catch-up
        {"calendar.badge.exclamationmark", "calendar-exclamation"},
        {"clock", "clock"},
        {"clock.fill", "clock-fill"},
        {"arrow.uturn.left", "arrow-uturn-left"},
        {"record.circle", "record-circle"},
        {"play.circle.fill", "play-circle"},
        {"tv.slash", "tv-slash"},
        // Recording
        {"record.circle.fill", "record-circle-fill"},
        {"stop.circle", "stop-circle"},
        {"stop.circle.fill", "stop-circle-fill"},
        {"calendar.badge.plus", "calendar-plus"},
        {"calendar.badge.clock", "calendar-clock"},
        {"film.stack", "film-stack"},
        {"repeat", "repeat"},
        // Subtitles
        {"captions.bubble.fill", "captions"},
        {"captions.bubble", "captions"},
        {"magnifyingglass.circle.fill", "magnifyingglass"},
        {"doc.text.magnifyingglass", "doc-magnifyingglass"},
        {"globe", "globe"},
        {"person.circle.fill", "person"},
        {"person.crop.circle.badge.exclamationmark", "person-exclamation"},
        {"eye", "eye"},
        {"arrow.down.circle", "arrow-down-circle"},
        {"arrow.down.circle.fill", "arrow-down-circle"},
        {"crown.fill", "crown"},
        {"cloud", "cloud"},
        {"paintbrush.fill", "paintbrush"},
        {"textformat", "textformat"},
        {"textformat.size", "textformat"},
        {"character.cursor.ibeam", "cursor-ibeam"},
        {"opacity", "opacity"},
        {"square.fill", "square-fill"},
        {"arrow.counterclockwise", "arrow-counterclockwise"},
        {"arrow.clockwise", "arrow-clockwise"},
        {"arrow.right.square", "logout"},
        {"arrow.right.circle.fill", "arrow-right-circle"},
        {"gear", "gear"},
        // Series
        {"play.rectangle", "play-rectangle"},
        {"heart", "heart"},
        {"heart.fill", "heart-fill"},
        // Casting: buttons, device list and device kinds
        {"tv.fill", "tv"},
        {"tv.outline", "cast-tv"},
        {"wifi", "wifi"},
        {"airplayvideo", "airplay-video"},
        {"arrow.up.right.square", "arrow-up-right-square"},
        {"rectangle.on.rectangle", "rectangle-on-rectangle"},
        {"gamecontroller", "gamecontroller"},
        {"rectangle.connected.to.line.below", "rectangle-connected"},
    };
    // The match is exact and case-sensitive, and a .fill name does not fall back to its plain
    // form: "folder" is found, "folder.fill" is not. A miss gives the same image as
    // questionmark.circle, so a mistyped symbol still draws something.
    return table.value(symbol, QStringLiteral("question"));
}

// For "gearshape.fill" fileFor() gives "gear" and the address ends in icons/gear.svg; for a name
// that is not in the table it ends in icons/question.svg. The file itself is not looked up here,
// so a new table entry also needs its SVG in the resources.
QUrl Icons::url(const QString &symbol) const
{
    // fileFor() returns neither folder nor extension, so both are added here. The prefix has to
    // match the place where the QML module's resources are stored.
    return QUrl(QStringLiteral("qrc:/qt/qml/Kalvane/icons/%1.svg").arg(fileFor(symbol)));
}

} // namespace kalvane
