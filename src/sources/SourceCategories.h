#pragma once

#include "model/Movie.h"

#include <QList>
#include <QString>

namespace kalvane {

// A movie category as the provider names it, with its number of movies.
struct VODCategory
{
    QString id;
    QString name;
    int count = 0;

    bool operator==(const VODCategory &) const = default;
};

// A series category; `series` is empty when only the category is known.
struct SeriesCategory
{
    QString id;
    QString name;
    int count = 0;
    QList<Series> series;

    friend bool operator==(const SeriesCategory &a, const SeriesCategory &b)
    {
        return a.id == b.id && a.name == b.name && a.count == b.count && a.series == b.series;
    }
};

} // namespace kalvane
