#pragma once

#include "providers/xtream/VodEnrichment.h"

#include <QObject>
#include <QString>

namespace kalvane {

// Genres and plot of a movie by stream id. Views read through this so they do
// not depend on who fetches the entries; `VodEnrichmentStore` is the app's one.
class EnrichmentLookup : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // The entry for `streamId`, or null while none has arrived.
    virtual const VodEnrichment *enrichment(const QString &streamId) const = 0;

signals:
    // One entry was added or replaced.
    void entryChanged(const QString &streamId);
    // Every entry was dropped (a new source).
    void cleared();
};

} // namespace kalvane
