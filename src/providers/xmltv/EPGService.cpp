#include "providers/xmltv/EPGService.h"
#include "providers/xmltv/XMLTVParser.h"

#include "app/Clock.h"

#include <QNetworkAccessManager>
#include <QStandardPaths>

namespace kalvane {

namespace {
QPointer<EPGService> g_shared;
}

EPGService::EPGService(SettingsStore *settings, Clock *clock, const QString &cacheDirectory, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_clock(clock ? clock : Clock::system())
    , m_cacheDir(cacheDirectory.isEmpty() ? defaultCacheDirectory() : cacheDirectory)
    , m_nam(new QNetworkAccessManager(this))
{
}

EPGService::~EPGService() = default;

EPGService *EPGService::shared()
{
    if (!g_shared)
        g_shared = new EPGService(nullptr, nullptr);
    return g_shared;
}

void EPGService::setShared(EPGService *service) { g_shared = service; }

QString EPGService::defaultCacheDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/Kalvane/EPGCache");
}

QCoro::Task<void> EPGService::loadEPG(QString, QString, QString, bool) { co_return; }

QList<EPGProgram> EPGService::programs(const Channel &) const { return {}; }
std::optional<EPGProgram> EPGService::currentProgram(const Channel &) const { return std::nullopt; }
std::optional<EPGProgram> EPGService::nextProgram(const Channel &) const { return std::nullopt; }
void EPGService::buildNameIndex() {}
void EPGService::addToIndex(const QString &, const QList<EPGProgram> &) {}
QString EPGService::normalizeChannelName(const QString &name) { return name; }
QSet<QString> EPGService::significantWords(const QString &) { return {}; }
QString EPGService::cacheFilePath(const QString &, const QString &) const { return {}; }
quint64 EPGService::cacheKey(const QString &) { return 0; }
void EPGService::setTimeouts(int inactivityMs, int totalMs) { m_inactivityTimeoutMs = inactivityMs; m_totalTimeoutMs = totalMs; }
void EPGService::setMaxDownloadBytes(qint64 bytes) { m_maxDownloadBytes = bytes; }

} // namespace kalvane
