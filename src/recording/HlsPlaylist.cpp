/*
 * Reads the playlist in one pass over its lines, keeping the first usable segment address or the
 * first variant's, and collecting audio renditions on the way. Renditions are matched to the
 * variant's AUDIO group only after the loop, because their tags may stand before or after the
 * variant. Text without the M3U header or without an #EXT-X- tag yields a default HlsPlaylist.
 */
#include "recording/HlsPlaylist.h"

#include <QHash>

namespace kalvane {

namespace {

QByteArray withoutBom(const QByteArray &text)
{
    return text.startsWith("\xEF\xBB\xBF") ? text.mid(3) : text;
}

// The attribute list of a tag ("KEY=VALUE,KEY=\"quoted, value\"").
QHash<QByteArray, QString> attributes(const QByteArray &list)
{
    QHash<QByteArray, QString> out;
    qsizetype i = 0;
    const qsizetype n = list.size();
    while (i < n) {
        while (i < n && (list.at(i) == ',' || list.at(i) == ' '))
            ++i;
        const qsizetype eq = list.indexOf('=', i);
        if (eq < 0)
            break;
        const QByteArray key = list.mid(i, eq - i).trimmed().toUpper();
        i = eq + 1;
        QByteArray value;
        // A quoted value may hold commas: A="x,y",B=2 gives x,y for A, and the skip loop above
        // then passes the comma before B. Without a closing quote the rest of the list is the
        // value and i becomes n + 1, which ends the loop.
        if (i < n && list.at(i) == '"') {
            const qsizetype close = list.indexOf('"', i + 1);
            const qsizetype end = close < 0 ? n : close;
            value = list.mid(i + 1, end - i - 1);
            i = end + 1;
        } else {
            const qsizetype comma = list.indexOf(',', i);
            const qsizetype end = comma < 0 ? n : comma;
            value = list.mid(i, end - i).trimmed();
            i = end;
        }
        // The first of repeated keys wins.
        if (!key.isEmpty() && !out.contains(key))
            out.insert(key, QString::fromUtf8(value));
    }
    return out;
}

QUrl resolved(const QUrl &base, const QByteArray &line)
{
    const QUrl url = base.resolved(QUrl(QString::fromUtf8(line)));
    const QString scheme = url.scheme().toLower();
    // An empty URL marks a rejected address. For segments the parser then tries the next address
    // line; a rejected first variant stays empty.
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return {};
    return url;
}

} // namespace

bool startsM3u(const QByteArray &head)
{
    return withoutBom(head).trimmed().startsWith("#EXTM3U");
}

HlsPlaylist parseHlsPlaylist(const QByteArray &text, const QUrl &base)
{
    HlsPlaylist out;
    if (!startsM3u(text))
        return out;
    struct Rendition
    {
        QString group;
        QString language;
    };
    QList<Rendition> renditions;
    QString audioGroup;
    bool variantNext = false;
    bool variantFound = false;
    for (QByteArray line : withoutBom(text).split('\n')) {
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        if (line.startsWith("#EXT-X-"))
            out.isHls = true;
        if (line.startsWith("#EXT-X-STREAM-INF:")) {
            out.isMaster = true;
            if (!variantFound) {
                audioGroup = attributes(line.mid(18)).value("AUDIO");
                variantNext = true;
            }
        } else if (line.startsWith("#EXT-X-MEDIA:")) {
            const auto a = attributes(line.mid(13));
            if (a.value("TYPE").compare(QLatin1String("AUDIO"), Qt::CaseInsensitive) == 0
                && !a.value("LANGUAGE").trimmed().isEmpty())
                renditions.append({a.value("GROUP-ID"), a.value("LANGUAGE").trimmed()});
        } else if (line.startsWith('#')) {
            // Other tags and comments leave variantNext set, so they may stand between a variant
            // tag and its address.
            continue;
        } else if (variantNext) {
            variantNext = false;
            variantFound = true;
            out.firstVariant = resolved(base, line);
        } else if (!out.isMaster && out.firstSegment.isEmpty()) {
            out.firstSegment = resolved(base, line);
        }
    }
    if (out.isMaster) {
        // An address line ahead of the first variant tag was stored as a segment before the text
        // was known to be a master.
        out.firstSegment.clear();
        if (!audioGroup.isEmpty()) {
            for (const Rendition &r : renditions)
                if (r.group == audioGroup && !out.audioLanguages.contains(r.language))
                    out.audioLanguages.append(r.language);
        }
    }
    if (!out.isHls)
        return HlsPlaylist{};
    return out;
}

} // namespace kalvane
