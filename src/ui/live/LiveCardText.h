#pragma once

#include "model/EPGProgram.h"
#include "ui/guide/GuideTime.h"

#include <QDateTime>
#include <QString>
#include <QUrl>
#include <optional>

namespace kalvane::livecards {

// Tower placeholder: the first two characters of the name, as written.
QString towerInitials(const QString &name);
// Grid and shelf-header placeholder: the first two characters, upper-cased.
QString upperInitials(const QString &name);
// Shelf logo tile: the first two characters of the logo's file name,
// upper-cased; "TV" without a logo.
QString logoInitials(const std::optional<QUrl> &logo);

// A programme shows as live from 2 s before its start until 2 s after its end.
inline bool isAiring(const EPGProgram &program, const QDateTime &now) { return programIsLive(program, now); }

// The elapsed share of a programme drawn on a track `trackWidth` wide: the
// fill reaches the end of the track when the programme ends.
double progressFillWidth(double progress, double trackWidth);
// Where the 20-wide glint sits on that track (its leading edge), kept on it.
double glintOffset(double progress, double trackWidth);

// Logos are fetched over http(s) only; anything else is no logo.
QUrl allowedLogoUrl(const std::optional<QUrl> &logo);
// A preview plays only from a network stream address, never a local file.
QUrl allowedPreviewUrl(const std::optional<QUrl> &preview);

} // namespace kalvane::livecards
