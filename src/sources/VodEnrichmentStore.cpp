#include "sources/VodEnrichmentStore.h"

#include <QPointer>

namespace kalvane {

namespace {
QPointer<VodEnrichmentStore> g_shared;
}

VodEnrichmentStore::VodEnrichmentStore(QObject *parent) : EnrichmentLookup(parent) {}

VodEnrichmentStore *VodEnrichmentStore::shared()
{
    if (!g_shared)
        g_shared = new VodEnrichmentStore;
    return g_shared;
}

void VodEnrichmentStore::setShared(VodEnrichmentStore *store)
{
    g_shared = store;
}

const VodEnrichment *VodEnrichmentStore::entry(const QString &streamId) const
{
    auto it = m_data.constFind(streamId);
    return it == m_data.cend() ? nullptr : &it.value();
}

void VodEnrichmentStore::setEntry(const QString &streamId, const VodEnrichment &entry)
{
    m_data.insert(streamId, entry);
    emit entryChanged(streamId);
    emit changed();
}

void VodEnrichmentStore::clear()
{
    m_data.clear();
    emit cleared();
    emit changed();
}

} // namespace kalvane
