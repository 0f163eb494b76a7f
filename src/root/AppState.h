#pragma once

#include <QObject>

namespace kalvane {

class SourceManager;

// Scene-wide state handed to both root screens.
class AppState : public QObject
{
    Q_OBJECT
public:
    explicit AppState(SourceManager *sources, QObject *parent = nullptr)
        : QObject(parent), m_sources(sources) {}
    SourceManager *sourceManager() const { return m_sources; }

private:
    SourceManager *m_sources;
};

} // namespace kalvane
