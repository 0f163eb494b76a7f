/*
 * Checks typed addresses and MAC strings and brings them to the form that is stored. Both checks
 * trim with trimBlanks() first and return at the first rule that fails, with an empty value and
 * the string-table key for that failure; on success the key is empty instead. Nothing is kept
 * between calls beyond the compiled patterns.
 */
#include "ui/servers/ServerInput.h"

#include <QRegularExpression>
#include <QUrl>

namespace kalvane::serverinput {

QString trimBlanks(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (begin < end && blank(text[begin]))
        ++begin;
    while (end > begin && blank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

Checked normalizeUrl(const QString &typed, bool allowFile)
{
    const QString text = trimBlanks(typed);
    if (text.isEmpty())
        return {QString(), QStringLiteral("addserver.error.url_empty")};

    for (QChar c : text)
        if (c.isSpace())
            return {QString(), QStringLiteral("addserver.error.url_invalid")};

    // "name://" or "name:" followed by something that is not a port number.
    static const QRegularExpression withAuthority(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    static const QRegularExpression schemeOnly(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*):(?!\\d+(/|$))"));
    QString candidate = text;
    if (!withAuthority.match(text).hasMatch()) {
        if (schemeOnly.match(text).hasMatch())
            return {QString(), QStringLiteral("addserver.error.url_scheme")};
        candidate = QStringLiteral("http://") + text;
    }

    // StrictMode reports bad characters as invalid where the tolerant mode would repair them.
    const QUrl url(candidate, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (allowFile && scheme == QLatin1String("file")) {
        if (!url.isValid() || url.toLocalFile().isEmpty())
            return {QString(), QStringLiteral("addserver.error.url_invalid")};
        return {url.toString(QUrl::FullyEncoded), QString()};
    }
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return {QString(), QStringLiteral("addserver.error.url_scheme")};
    if (!url.isValid())
        return {QString(), QStringLiteral("addserver.error.url_invalid")};
    if (url.host().isEmpty())
        return {QString(), QStringLiteral("addserver.error.url_host")};
    return {candidate, QString()};
}

Checked normalizeMac(const QString &typed)
{
    const QString text = trimBlanks(typed);
    if (text.isEmpty())
        return {QString(), QStringLiteral("addserver.error.mac_empty")};
    // The back-reference \2 demands the first separator again in each gap, so a mix of ':' and '-'
    // fails.
    static const QRegularExpression pattern(
        QStringLiteral("^([0-9A-Fa-f]{2})([:-])([0-9A-Fa-f]{2})\\2([0-9A-Fa-f]{2})\\2"
                       "([0-9A-Fa-f]{2})\\2([0-9A-Fa-f]{2})\\2([0-9A-Fa-f]{2})$"));
    const auto match = pattern.match(text);
    if (!match.hasMatch())
        return {QString(), QStringLiteral("addserver.error.mac")};
    QStringList pairs;
    // Group 2 is the separator and is left out: "00-1a-79-00-00-0f" becomes "00:1A:79:00:00:0F".
    for (int i : {1, 3, 4, 5, 6, 7})
        pairs << match.captured(i).toUpper();
    return {pairs.join(QLatin1Char(':')), QString()};
}

} // namespace kalvane::serverinput
