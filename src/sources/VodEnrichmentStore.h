#pragma once

#include "providers/xtream/VodEnrichment.h"
#include "sources/EnrichmentLookup.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <optional>

namespace kalvane {

// Genres and plot of movies, by stream id, gathered for the current source.
// The main window clears it whenever the current source changes.
class VodEnrichmentStore : public EnrichmentLookup
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY changed)
public:
    explicit VodEnrichmentStore(QObject *parent = nullptr);

    // The process-wide store, made on first use.
    static VodEnrichmentStore *shared();
    static void setShared(VodEnrichmentStore *store);

    const QHash<QString, VodEnrichment> &data() const { return m_data; }
    // The entry for `streamId`, when there is one.
    const VodEnrichment *entry(const QString &streamId) const;
    const VodEnrichment *enrichment(const QString &streamId) const override { return entry(streamId); }
    bool contains(const QString &streamId) const { return m_data.contains(streamId); }
    int count() const { return int(m_data.size()); }

    void setEntry(const QString &streamId, const VodEnrichment &entry);
    // Drops every entry; signals `cleared` even when it was empty.
    void clear();

signals:
    // Any change of the data (besides `entryChanged` / `cleared`).
    void changed();

private:
    QHash<QString, VodEnrichment> m_data;
};

} // namespace kalvane
