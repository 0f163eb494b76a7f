#pragma once

#include "providers/stalker/StalkerAPI.h"

#include <QJsonArray>
#include <QLoggingCategory>
#include <algorithm>

Q_DECLARE_LOGGING_CATEGORY(lcStalker)

namespace kalvane {

// The signed-in portal as one operation saw it when it started.
struct StalkerAPI::Session
{
    QString token;
    QString portal;
    QString mac;
    QString apiPath;
    QDateTime timestamp;
    quint64 generation = 0;
};

// One portal request. The set-top-box form is the season-by-command request,
// which portals expect with different headers.
struct StalkerAPI::Frame
{
    QString url;
    QString mac;
    std::optional<QString> token;
    bool setTopBox = false;
};

struct StalkerAPI::Response
{
    QByteArray body;
};

// The values every episode method of one resolution shares.
struct StalkerAPI::EpisodeRequest
{
    qint64 seriesId = 0;
    QString portal;
    QString apiPath;
    QString mac;
    QString token;
};

struct StalkerAPI::PageResult
{
    enum class Status { ok, unreadable, transport };
    Status status = Status::ok;
    QJsonArray items;
    QString error; // description when not ok
};

// One page as a load got it, with the session it ended up using.
struct StalkerAPI::PageAttempt
{
    PageResult result;
    Session session;
    std::optional<QString> failure;
};

// Where a catalogue load puts its pages.
struct StalkerAPI::CatalogueSink
{
    // Converts and appends one page; returns how many items it added.
    std::function<int(const QJsonArray &items, const QString &portal, const CategoryMap &categories)> append;
    // Queues a report with the list as it stands.
    std::function<void(const LoadingProgress &progress)> report;
    std::function<int()> size;

    // Converts pages with convert into one list and reports a copy of the list
    // so far to onPage, queued on the client's thread while it lives.
    template<typename T>
    static CatalogueSink collecting(StalkerAPI *client,
                                    QList<T> (*convert)(const QJsonArray &, const QString &, const CategoryMap &),
                                    std::function<void(const QList<T> &, const LoadingProgress &)> onPage);
};

namespace stalker {

// The client was destroyed while a request was out. Never swallowed inside the
// client: nothing of it may be touched any more.
class ClientGone : public Error
{
public:
    ClientGone() : Error(StalkerAPIError::errorDescription(StalkerAPIError::Kind::noData)) {}
};

inline const QString defaultApiPath = QStringLiteral("/server/load.php");

inline QString enc(const QString &value)
{
    return QString::fromLatin1(StalkerAPI::encodeQueryValue(value));
}

// "series:season:episode", the file id an episode link is later made from.
inline QString colonFileId(qint64 seriesId, qint64 season, qint64 episode)
{
    return QStringLiteral("%1:%2:%3").arg(seriesId).arg(season).arg(episode);
}

inline QString withoutTrailingSlash(QString portal)
{
    if (portal.endsWith(QLatin1Char('/')))
        portal.chop(1);
    return portal;
}

// Seasons and episodes in number order, equal numbers kept as they came.
template<typename T>
void stableSortByNumber(QList<T> &list)
{
    std::stable_sort(list.begin(), list.end(), [](const T &a, const T &b) { return a.number < b.number; });
}

// The logged form of a request: no query values but the request kind.
QString describeRequest(const QUrl &url);

} // namespace stalker
} // namespace kalvane
