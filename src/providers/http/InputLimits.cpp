/*
 * Keeps one process-wide set of input limits behind a mutex and words the message for a limit that
 * was passed. Readers get a copy made under the lock, so a request keeps the limits it started
 * with even if they are replaced meanwhile.
 */
#include "providers/http/InputLimits.h"
#include "app/LanguageManager.h"

#include <QMutex>

namespace kalvane {

namespace {
QMutex &limitsMutex()
{
    static QMutex mutex;
    return mutex;
}
InputLimits &current()
{
    static InputLimits limits;
    return limits;
}
} // namespace

InputLimits inputLimits()
{
    QMutexLocker lock(&limitsMutex());
    return current();
}

void setInputLimits(const InputLimits &limits)
{
    QMutexLocker lock(&limitsMutex());
    current() = limits;
}

namespace {
QString megabytes(qint64 bytes)
{
    // Four significant digits, without trailing zeros: 512 << 20 bytes gives "512", 1572864 bytes
    // gives "1.5".
    return QString::number(double(bytes) / double(1 << 20), 'g', 4);
}
} // namespace

QString InputLimitError::limitText(Kind kind, qint64 limit)
{
    switch (kind) {
    case Kind::replyTooLarge:
    case Kind::playlistTooLarge: return megabytes(limit);
    case Kind::tooManyItems: return QString::number(limit);
    // Kept in milliseconds but shown in seconds: 900000 gives "900", 1500 gives "1.5".
    case Kind::tookTooLong: return QString::number(double(limit) / 1000.0, 'g', 4);
    }
    return {};
}

QString InputLimitError::textOf(Kind kind, qint64 limit)
{
    const QString n = limitText(kind, limit);
    switch (kind) {
    case Kind::replyTooLarge: return L(QStringLiteral("error.limit.reply_too_large"), {n});
    case Kind::tooManyItems: return L(QStringLiteral("error.limit.too_many_items"), {n});
    case Kind::playlistTooLarge: return L(QStringLiteral("error.limit.playlist_too_large"), {n});
    case Kind::tookTooLong: return L(QStringLiteral("error.limit.took_too_long"), {n});
    }
    return {};
}

} // namespace kalvane
