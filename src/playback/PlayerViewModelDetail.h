#pragma once

// Helpers shared by the files that make up PlayerViewModel; not for other users.

#include "app/LanguageManager.h"
#include "model/Error.h"
#include "playback/PlaybackSource.h"

#include <QCoro/QCoroTask>
#include <QLoggingCategory>
#include <QPointer>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>

Q_DECLARE_LOGGING_CATEGORY(lcPlayer)

namespace kalvane::player_detail {

inline const QString kPlayerModeKey = QStringLiteral("playerMode");
// Read at each use: the interface language may have changed since start.
inline QString streamUnavailableText() { return L(QStringLiteral("player.stream_unavailable")); }
inline QString playbackFailedText() { return L(QStringLiteral("player.playback_failed")); }

template<typename T>
bool assign(T &field, const T &value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

// What asking the source for a stream address gave: the address, or what went wrong.
struct SourceURL {
    QUrl url;
    std::exception_ptr failure;
};

// Asks the active source for an address; a missing source or a thrown error comes back as the failure.
template<typename Ask>
QCoro::Task<SourceURL> askSource(QPointer<PlaybackSource> source, Ask ask)
{
    SourceURL result;
    if (!source) {
        result.failure = std::make_exception_ptr(Error(L(QStringLiteral("error.playback.no_source"))));
        co_return result;
    }
    try {
        result.url = co_await ask(*source);
    } catch (...) {
        result.failure = std::current_exception();
    }
    co_return result;
}

// Catalogue lengths are minutes; unknown or non-positive lengths count as unknown (0).
inline double catalogueSeconds(const std::optional<qint64> &minutes)
{
    return minutes && *minutes > 0 ? double(*minutes) * 60.0 : 0.0;
}

inline QString describe(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const Error &e) {
        return e.description();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return L(QStringLiteral("error.unknown"));
    }
}

inline QString compactTitle(const QString &title)
{
    QString out;
    out.reserve(title.size());
    for (const QChar c : title) {
        if (!c.isSpace())
            out.append(c);
    }
    return out;
}

inline QString hostOf(const QString &server)
{
    const QUrl url(server);
    return url.isValid() && !url.host().isEmpty() ? url.host() : server;
}

inline int scaledMs(int ms, double factor)
{
    return std::max(1, int(std::lround(ms * factor)));
}

} // namespace kalvane::player_detail
