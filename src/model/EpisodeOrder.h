#pragma once

#include "model/Movie.h"

#include <QList>

namespace kalvane {

// The order a series plays in: seasons by number, each season's episodes by
// number (equal numbers keep their order), one after the other, so the
// episode after a season's last is the next season's first.
QList<Episode> episodesInPlayOrder(const QList<Season> &seasons);

} // namespace kalvane
