#pragma once

#include <QString>

namespace kalvane::serverinput {

// Result of checking one typed value: the value to store, or the string-table
// key of the message shown beside the field.
struct Checked
{
    QString value;
    QString errorKey;
    bool ok() const { return errorKey.isEmpty(); }
};

// Spaces and tabs at both ends go; line breaks stay (they make the value invalid).
QString trimBlanks(const QString &text);

// The one address rule for adding, editing and testing: trim, add "http://"
// only when no scheme is given, then require http or https with a host.
// `allowFile` admits a file URL (a playlist the user picked from disk).
Checked normalizeUrl(const QString &typed, bool allowFile = false);

// Six hex pairs separated by ':' or '-', stored upper-case with ':'.
Checked normalizeMac(const QString &typed);

} // namespace kalvane::serverinput
