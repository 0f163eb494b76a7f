#pragma once

#include <QObject>

namespace kalvane {

class SettingsStore;

// The active source and the progressive loading of its content.
class SourceManager : public QObject
{
    Q_OBJECT
public:
    explicit SourceManager(SettingsStore *store, QObject *parent = nullptr);

private:
    SettingsStore *m_store;
};

} // namespace kalvane
