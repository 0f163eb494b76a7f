#include "sources/SourceManager.h"

namespace kalvane {

SourceManager::SourceManager(SettingsStore *store, QObject *parent) : QObject(parent), m_store(store) {}

} // namespace kalvane
