#pragma once

#include <QString>
#include <QStringList>

namespace kalvane {

// Extra metadata of one movie from its detail record.
struct VodEnrichment
{
    QStringList genres;   // in the order the server lists them
    QString description;  // possibly empty

    friend bool operator==(const VodEnrichment &, const VodEnrichment &) = default;
};

} // namespace kalvane
