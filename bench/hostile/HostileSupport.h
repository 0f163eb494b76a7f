#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "app/LanguageManager.h"
#include "app/SecretStore.h"
#include "app/SettingsStore.h"
#include "model/UserSource.h"
#include "sources/SourceManager.h"

namespace kalvane::bench::hostile {

// Runs the event loop until `done` holds or `timeoutMs` passes; false on time-out.
inline bool spinUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

// A piece of a JSON list that never ends: "[" then the same item again and
// again, each followed by a comma.
inline QByteArray repeatedItems(qint64 offset, const QByteArray &item, int perPiece = 4096)
{
    QByteArray piece;
    if (offset == 0)
        piece += '[';
    for (int i = 0; i < perPiece; ++i) {
        piece += item;
        piece += ',';
    }
    return piece;
}

// The app's source loading over a fresh store: one source, loaded once.
class SourceLoad
{
public:
    SourceLoad()
        : m_store(m_dir.filePath(QStringLiteral("settings.json"))),
          m_sources(std::make_unique<SourceManager>(&m_store, &m_secrets, &m_network, nullptr))
    {
    }

    SourceManager &sources() { return *m_sources; }

    // Starts loading `type` and waits for the load to end; false when it
    // has not ended within `timeoutMs`.
    bool load(const SourceType &type, int timeoutMs)
    {
        m_sources->switchSource(UserSource::create(QStringLiteral("Hostile"), type, QDateTime::currentDateTimeUtc()));
        m_sources->startLoading();
        spinUntil([this] { return m_sources->isLoadRunning(); }, 5000);
        return spinUntil([this] { return !m_sources->isLoadRunning(); }, timeoutMs);
    }

    // "channels=… movies=… series=… error=…"
    QString summary() const
    {
        return QStringLiteral("channels=%1 movies=%2 series=%3 error=\"%4\"")
            .arg(m_sources->channels().size())
            .arg(m_sources->movies().size())
            .arg(m_sources->series().size())
            .arg(m_sources->loadError());
    }

private:
    QTemporaryDir m_dir;
    SettingsStore m_store;
    MemorySecretStore m_secrets;
    QNetworkAccessManager m_network;
    std::unique_ptr<SourceManager> m_sources;
};

inline QString mb(qint64 bytes)
{
    return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 0) + QStringLiteral(" MiB");
}

} // namespace kalvane::bench::hostile
