#pragma once

#include "model/Channel.h"
#include "providers/m3u/M3UError.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QUrl>
#include <QCoro/QCoroTask>
#include <optional>

namespace kalvane {

class NetworkManager;

// Turns an M3U or extended-M3U playlist into live channels, in playlist
// order. Keeps no state between calls; concurrent calls are safe.
class M3UParser
{
public:
    // The data of one "#EXTINF:" line, waiting for its URL line.
    struct ExtInf
    {
        QString name;
        std::optional<UrlText> logoURL;
        QString groupTitle;
        std::optional<QString> tvgId;

        friend bool operator==(const ExtInf &, const ExtInf &) = default;
    };

    // nullptr: NetworkManager::shared().
    explicit M3UParser(NetworkManager *network = nullptr);

    // Fetches an http(s) playlist or reads a file: URL, then parses it on the
    // thread pool. Throws NetworkError for transport failures (a missing file
    // included) and M3UError::invalidEncoding for text that is not UTF-8.
    QCoro::Task<QList<Channel>> parse(QUrl url) const;

    // Never throws; entries it cannot use are skipped.
    QList<Channel> parseContent(const QString &text) const;
    // The same over UTF-8 bytes, without making a copy of the whole text.
    // The bytes must be valid UTF-8 (see isValidUtf8).
    QList<Channel> parseUtf8(QByteArrayView utf8) const;
    // Reads and parses a playlist file a block at a time, never holding its
    // whole text. Throws M3UError: fileNotFound when it cannot be read,
    // notAPlaylist (as looksLikePlaylist), then invalidEncoding.
    QList<Channel> parseFile(const QString &path) const;
    // parseContent on the thread pool.
    QCoro::Task<QList<Channel>> parseContentAsync(QString text) const;

    static ExtInf parseExtInf(const QString &line);
    // Whether a body (or its start) is a playlist at all: it begins with
    // "#EXTM3U" (after a byte-order mark and blanks) or holds an "#EXTINF"
    // entry.
    static bool looksLikePlaylist(QByteArrayView body);
    static std::optional<QString> extractAttribute(const QString &name, const QString &line);

    static bool isValidUtf8(QByteArrayView bytes);

private:
    NetworkManager *m_network;
};

} // namespace kalvane
