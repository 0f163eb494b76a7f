#pragma once

#include "model/Error.h"

#include <QtGlobal>

namespace kalvane {

// Bounds on what a server or a file may make us hold or wait for. They sit far
// above what real catalogues need, so that only a broken or hostile source
// meets them. Process-wide; the app may set them once at start-up, tests and
// benchmarks lower them to show each bound.
struct InputLimits
{
    // A reply body (a catalogue list, a portal page): the largest real lists
    // are tens of megabytes.
    qint64 maxReplyBytes = qint64(512) << 20;
    // Items of one list (channels, movies, series): real catalogues hold up
    // to a few hundred thousand.
    qint64 maxListItems = 1000000;
    // A playlist file or download: real playlists stay far below 100 MB.
    qint64 maxPlaylistBytes = qint64(256) << 20;
    // One playlist line: far past any entry, even one with a picture written
    // into it, yet small enough that skipping it holds little.
    qint64 maxPlaylistLineBytes = qint64(4) << 20;
    // Whole time of one catalogue download, however it trickles in. Generous:
    // a 100 MB list over a 2 Mbit/s link takes about 7 minutes.
    int replyTotalMs = 15 * 60 * 1000;
    // Whole time of one portal request: its replies are pages of a hundred
    // items, seconds even over a slow link.
    int portalTotalMs = 2 * 60 * 1000;
};

InputLimits inputLimits();
void setInputLimits(const InputLimits &limits);

// An input refused for passing one of the limits above. The description is
// short; the screens say more from kind() and limit().
class InputLimitError : public Error
{
public:
    enum class Kind { replyTooLarge, tooManyItems, playlistTooLarge, tookTooLong };

    InputLimitError(Kind kind, qint64 limit) : Error(textOf(kind, limit)), m_kind(kind), m_limit(limit) {}

    Kind kind() const noexcept { return m_kind; }
    // Bytes, items or milliseconds, as the kind says.
    qint64 limit() const noexcept { return m_limit; }

    // The limit as the message gives it: megabytes, items or seconds.
    QString limitText() const { return limitText(m_kind, m_limit); }

    static QString textOf(Kind kind, qint64 limit);
    static QString limitText(Kind kind, qint64 limit);

private:
    Kind m_kind;
    qint64 m_limit;
};

} // namespace kalvane
