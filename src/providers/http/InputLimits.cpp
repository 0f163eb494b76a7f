#include "providers/http/InputLimits.h"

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
    return QString::number(double(bytes) / double(1 << 20), 'g', 4);
}
} // namespace

QString InputLimitError::limitText(Kind kind, qint64 limit)
{
    switch (kind) {
    case Kind::replyTooLarge:
    case Kind::playlistTooLarge: return megabytes(limit);
    case Kind::tooManyItems: return QString::number(limit);
    case Kind::tookTooLong: return QString::number(double(limit) / 1000.0, 'g', 4);
    }
    return {};
}

QString InputLimitError::textOf(Kind kind, qint64 limit)
{
    const QString n = limitText(kind, limit);
    switch (kind) {
    case Kind::replyTooLarge: return QStringLiteral("The server's reply is larger than %1 MB and was refused.").arg(n);
    case Kind::tooManyItems: return QStringLiteral("The list holds more than %1 items and was refused.").arg(n);
    case Kind::playlistTooLarge: return QStringLiteral("The playlist is larger than %1 MB and was refused.").arg(n);
    case Kind::tookTooLong: return QStringLiteral("The server took longer than %1 seconds to answer.").arg(n);
    }
    return {};
}

} // namespace kalvane
