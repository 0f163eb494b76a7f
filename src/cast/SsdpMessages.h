#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QString>
#include <QStringList>
#include <optional>

namespace kalvane::ssdp {

// The search targets of every burst, in the order they are sent.
QStringList searchTargets();
// One M-SEARCH datagram for `target` (six CR LF lines, no trailing zero).
QByteArray mSearchRequest(const QString &target);

// Spaces and tabs at both ends go; other white space stays.
QString trimSpaceTab(const QString &s);

// Header table of a response: names trimmed and upper-cased, values
// trimmed; a later line wins. Lines without a colon are skipped.
QHash<QString, QString> parseHeaders(const QString &text);

// The display name taken from a SERVER header value.
QString deviceName(const QString &server);

// A renderer found in one response.
struct Finding
{
    QString id;       // "dlna-" + sender address
    QString location; // the description URL
    QString name;
};

// The longest datagram read; anything after is dropped by the receive.
constexpr int kMaxDatagram = 4095;

// Decodes a datagram as the receive loop does: up to the first zero byte,
// invalid UTF-8 replaced.
QString datagramText(const QByteArray &datagram);

// Judges one response from `sender`. Kept only when it looks like a
// renderer and its LOCATION is plain http on the sender's own IPv4 address
// (replies are unauthenticated; the location decides where we fetch and
// where the stream URL goes).
std::optional<Finding> parseResponse(const QString &text, const QHostAddress &sender);

} // namespace kalvane::ssdp
