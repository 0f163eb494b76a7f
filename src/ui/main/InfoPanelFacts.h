#pragma once

#include "model/Movie.h"
#include "ui/main/ContentTab.h"

#include <QString>
#include <QVariantMap>
#include <optional>

namespace kalvane {

class LanguageManager;

// The caption under the series carousel, as texts.
namespace infopanel {

// Plain decimal, no grouping; empty without a year.
QString yearText(const std::optional<qint64> &year);
// One decimal with a full stop; empty unless the rating is a finite number above 0.
// The movie and series texts share these two.
QString ratingText(const std::optional<double> &rating);
// "info.season_single" for one, "info.seasons" with the number for more, empty for none.
QString seasonsText(qsizetype count, const LanguageManager *lang);
// Everything the panel draws; empty unless the tab is series and a series is given.
QVariantMap facts(ContentTab tab, const std::optional<Series> &series, const LanguageManager *lang);

} // namespace infopanel
} // namespace kalvane
