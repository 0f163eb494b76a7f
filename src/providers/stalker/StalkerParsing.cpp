// Pure conversions of portal replies: catalogue items, episode records,
// titles, link replies and portal-relative addresses.

#include "providers/stalker/PortalJson.h"
#include "providers/stalker/StalkerAPI.h"
#include "providers/stalker/StalkerInternal.h"

#include <QLocale>
#include <QMap>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace kalvane {

using namespace portal;
using stalker::stableSortByNumber;

namespace {

// Keeps a placeholder address well-formed whatever the portal id holds.
QString encodeIdForPath(const QString &id)
{
    // The listed characters stay as they are; others outside the unreserved set are escaped. "?"
    // and "#" are not listed, so an id cannot start a query or fragment: "a b?1" becomes
    // "a%20b%3F1".
    return QString::fromLatin1(QUrl::toPercentEncoding(id, QByteArrayLiteral("/:@!$&'()*+,;=-._~")));
}

// Just the id is encoded, so prefix and suffix must already be valid URL text.
QUrl placeholderURL(const QString &prefix, const QString &id, const QString &suffix = QString())
{
    return QUrl(prefix + encodeIdForPath(id) + suffix, QUrl::StrictMode);
}

std::optional<double> decimalText(const QString &t)
{
    // The number parser ignores surrounding blanks by itself, so this test is what refuses " 7.5"
    // while "7.5" passes.
    if (t.isEmpty() || t.trimmed() != t)
        return std::nullopt;
    bool ok = false;
    const double d = QLocale::c().toDouble(t, &ok);
    // Texts such as "inf" and "nan" parse as doubles but are no use as a rating.
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    return d;
}

// Narrower than QString::trimmed, which would also drop line breaks and other white space. The
// range from b up to but not including e is what remains; text of blanks alone ends with b equal
// to e and gives an empty string.
QString trimSpacesAndTabs(const QString &s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && (s[b] == QLatin1Char(' ') || s[b] == QLatin1Char('\t')))
        ++b;
    while (e > b && (s[e - 1] == QLatin1Char(' ') || s[e - 1] == QLatin1Char('\t')))
        --e;
    return s.mid(b, e - b);
}

// The picture rule shared by movies and series: the first key holding text
// decides; an empty text means no picture.
std::optional<QUrl> pictureFrom(const QJsonObject &o, std::initializer_list<const char *> keys, const QString &portal)
{
    auto t = firstText(o, keys);
    if (!t || t->isEmpty())
        return std::nullopt;
    // A relative picture path is completed with the portal address.
    return StalkerAPI::absoluteURL(*t, portal);
}

// The whole decimal integer captured by the first match of the pattern.
std::optional<qint64> firstCapturedNumber(const QRegularExpression &re, const QString &text)
{
    // The pattern needs a first capture group. Just the first match is looked at: if its digits
    // give no number, later matches in the text are not tried.
    const auto m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QString cap = m.captured(1);
    if (cap.isEmpty())
        return std::nullopt;
    return numericText(cap);
}

// "name" wins over "title" when both hold text; the season and episode rules below search this one
// text.
std::optional<QString> displayText(const QJsonObject &o)
{
    if (auto n = text(o, "name"))
        return n;
    return text(o, "title");
}

// The table's name for the item's category id, else the item's own name for
// its category, else "Uncategorized".
QString categoryNameOf(const QJsonObject &o, const char *idKey, const char *nameKey,
                       const StalkerAPI::CategoryMap &table)
{
    if (auto id = idText(o, idKey); id && table.contains(*id))
        return table.value(*id);
    return text(o, nameKey).value_or(QStringLiteral("Uncategorized"));
}

// An item's "id", when it has one, is text or a whole number; any other
// shape marks an item that cannot be asked for later.
bool plausibleId(const QJsonValue &id)
{
    // A missing or null id is let through, so the converters need their own answer for it;
    // convertMovies uses "0".
    return id.isUndefined() || id.isNull() || id.isString() || jsonInt(id).has_value();
}

// Every object among the items that has a non-empty "name" and a plausible
// "id", as make turns it into a T; make may still leave one out by returning
// nothing.
template<typename T, typename Make>
QList<T> convertNamedItems(const QJsonArray &items, Make make)
{
    // Keeps the portal's order and skips bad items one by one, so a single broken entry does not
    // cost the whole page. make gets the raw, non-empty name and may return a plain T or an
    // optional one.
    QList<T> out;
    out.reserve(items.size());
    for (const auto &v : items) {
        if (!v.isObject())
            continue;
        const QJsonObject o = v.toObject();
        const auto name = nonEmptyText(o, "name");
        if (!name || !plausibleId(o.value(QLatin1String("id"))))
            continue;
        if (std::optional<T> item = make(o, *name))
            out.append(std::move(*item));
    }
    return out;
}

} // namespace

// ---------------------------------------------------------------------------
// Small text rules

std::optional<QString> StalkerAPI::normalizeMac(const QString &mac)
{
    // Six pairs of hex digits separated by colons, anchored at both ends; dashes or missing
    // separators are refused. Blanks around the text are trimmed first and do no harm.
    static const QRegularExpression re(QStringLiteral("^[0-9A-Fa-f]{2}(:[0-9A-Fa-f]{2}){5}$"));
    const QString t = mac.trimmed();
    if (!re.match(t).hasMatch())
        return std::nullopt;
    // One case for all, so two spellings of the same MAC compare equal as text.
    return t.toUpper();
}

// Non-ASCII text is escaped as its UTF-8 bytes: a space becomes "%20", "+" becomes "%2B" and "é"
// becomes "%C3%A9".
QByteArray StalkerAPI::encodeQueryValue(const QString &value)
{
    // toPercentEncoding leaves exactly the unreserved characters alone.
    return QUrl::toPercentEncoding(value);
}

QString StalkerAPI::channelIdFromCmd(const QString &cmd)
{
    QString t = cmd;
    const qsizetype ch = t.indexOf(QLatin1String("/ch/"));
    // The 4 is the length of "/ch/".
    if (ch >= 0)
        t = t.mid(ch + 4);
    t.remove(QLatin1Char('_'));
    t.remove(QLatin1String("http://localhost"));
    t.remove(QLatin1String("ffmpeg "));
    t.remove(QLatin1String("ffrt "));
    return t.trimmed();
}

// Turns a portal command into an address playableURL can judge. Prefixes, quotes and outer blanks
// go first, so that the slash repairs work on the bare address.
QString StalkerAPI::cleanStreamURL(const QString &text)
{
    QString t = text;
    t.remove(QLatin1String("ffmpeg "));
    t.remove(QLatin1String("ffrt "));
    t.remove(QLatin1Char('"'));
    t.remove(QLatin1Char('\''));
    t = t.trimmed();
    // Repairs the first "//?", so "live//?a=1" becomes "live/?a=1". This also helps addresses that
    // the slash folding further down leaves alone.
    qsizetype at = t.indexOf(QLatin1String("//?"));
    if (at >= 0)
        t.replace(at, 3, QStringLiteral("/?"));
    at = t.indexOf(QLatin1String("/.?play_token="));
    // The 14 is the length of "/.?play_token="; the stray dot before the query is dropped.
    if (at >= 0)
        t.replace(at, 14, QStringLiteral("/?play_token="));
    // Folds repeated slashes only when there is exactly one "://". A second one means another
    // address is embedded, for example in the query, and folding would break its scheme separator.
    if (t.count(QLatin1String("://")) == 1) {
        const qsizetype sep = t.indexOf(QLatin1String("://"));
        QString rest = t.mid(sep + 3);
        // One pass can leave doubles behind: "a////b" becomes "a//b" and then "a/b", so it repeats
        // until none is left. The scheme's own slashes were cut off beforehand.
        while (rest.contains(QLatin1String("//")))
            rest.replace(QLatin1String("//"), QLatin1String("/"));
        t = t.left(sep) + QLatin1String("://") + rest;
    }
    return t;
}

// Drops leading language tags and evens out white space: "|FR|  Some   Film" becomes "Some Film".
QString StalkerAPI::cleanTitle(const QString &title)
{
    // Compiled once on first use. The bars are part of each pattern, so the FR entry cannot bite
    // into "|VOSTFR|", and the anchor leaves tags later in the title alone.
    static const QList<QRegularExpression> tags = [] {
        QList<QRegularExpression> l;
        for (const char *tag : {"VM", "FR", "EN", "AR", "TR", "ES", "DE", "VOSTFR", "CAN"})
            l.append(QRegularExpression(QStringLiteral("^\\|%1\\|\\s*").arg(QLatin1String(tag))));
        return l;
    }();
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    QString t = title;
    // The patterns run one after another on the shortened text, so "|VM||FR| Film" loses both
    // tags.
    for (const auto &re : tags)
        t.remove(re);
    t.replace(spaces, QStringLiteral(" "));
    return t.trimmed();
}

// Strips leading episode numbering, including a separator after it: "S01E02 - Pilot" and "1x02
// Pilot" both become "Pilot".
QString StalkerAPI::cleanEpisodeTitle(const QString &title)
{
    static const QList<QRegularExpression> markers = {
        QRegularExpression(QStringLiteral("^[Ss]\\d+[Ee]\\d+\\s*[-:.]?\\s*")),
        QRegularExpression(QStringLiteral("^\\d+x\\d+\\s*[-:.]?\\s*")),
        QRegularExpression(QStringLiteral("^[Ee]pisode\\s*\\d+\\s*[-:.]?\\s*")),
        QRegularExpression(QStringLiteral("^[Ee]p\\.?\\s*\\d+\\s*[-:.]?\\s*")),
    };
    QString t = title;
    // Each pattern sees what the one before left, so "S01E02 - Episode 2: Pilot" is peeled twice
    // and also ends as "Pilot".
    for (const auto &re : markers)
        t.remove(re);
    return t.trimmed();
}

// Undoes an id written twice in a row: 12341234 has the equal halves 1234 and 1234 and becomes
// 1234, while 4567 has the halves 45 and 67 and is returned unchanged.
qint64 StalkerAPI::fixDuplicatedID(qint64 id)
{
    const QString s = QString::number(id);
    // An odd number of digits cannot be two equal halves, and ids of fewer than four digits are
    // left alone, so 11 stays 11.
    if (s.size() < 4 || s.size() % 2 != 0)
        return id;
    const QString a = s.left(s.size() / 2);
    if (a != s.mid(s.size() / 2))
        return id;
    bool ok = false;
    const qint64 half = a.toLongLong(&ok);
    return ok ? half : id;
}

// ---------------------------------------------------------------------------
// Addresses

std::optional<QUrl> StalkerAPI::absoluteURL(const QString &path, const QString &base)
{
    // An empty path has to stop here; joined to the base it would yield the portal's own address
    // as if it were a picture.
    if (path.isEmpty())
        return std::nullopt;
    QString text;
    if (path.startsWith(QLatin1String("http://")) || path.startsWith(QLatin1String("https://"))) {
        text = path;
    } else if (path.startsWith(QLatin1String("//"))) {
        // An address that starts with its host lacks just the scheme, and plain http is put in
        // front.
        text = QLatin1String("http:") + path;
    } else {
        // Outer slashes of the base are removed so the join has no doubled one: "host/c/" and
        // "img/a.png" give "host/c/img/a.png". The path is appended to the whole base, even when
        // it starts with "/"; it does not replace the base's own path as a browser would do.
        qsizetype b = 0, e = base.size();
        while (b < e && base[b] == QLatin1Char('/'))
            ++b;
        while (e > b && base[e - 1] == QLatin1Char('/'))
            --e;
        const QString trimmed = base.mid(b, e - b);
        text = path.startsWith(QLatin1Char('/')) ? trimmed + path : trimmed + QLatin1Char('/') + path;
    }
    // Tolerant parsing lets Qt repair small errors in an address, unlike the strict parse in
    // playableURL.
    const QUrl url(text, QUrl::TolerantMode);
    if (!url.isValid() || url.isEmpty())
        return std::nullopt;
    return url;
}

// The gate for addresses handed out as links: absolute, with a host, and with one of the listed
// schemes. The placeholder scheme "stalker" is not listed, so such an address is never taken for a
// stream.
std::optional<QUrl> StalkerAPI::playableURL(const QString &text)
{
    static const QStringList schemes = {"http", "https", "rtsp", "rtmp", "rtmps", "rtp", "udp", "mms", "mmsh"};
    if (text.isEmpty())
        return std::nullopt;
    // Strict parsing refuses malformed text instead of repairing it, so a bad command leads to the
    // next source or an error.
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return std::nullopt;
    if (!schemes.contains(url.scheme().toLower()))
        return std::nullopt;
    return url;
}

// Reads the reply to an episode link request. Unlike linkFromUrlOrCmd it prefers "cmd" to "url"
// and leaves quotes and doubled slashes untouched.
std::optional<QUrl> StalkerAPI::parseLinkReply(const QByteArray &data)
{
    const auto js = payloadObject(data);
    if (!js)
        return std::nullopt;
    if (auto cmd = nonEmptyText(*js, "cmd")) {
        QString c = *cmd;
        c.remove(QLatin1String("ffmpeg "));
        c.remove(QLatin1String("ffrt "));
        c = trimSpacesAndTabs(c);
        // Nothing stands between "stream=" and the next "." or "&", so the link names no stream.
        // The whole reply is given up without trying "url", which sends fetchEpisodeLink on to its
        // second request.
        if (c.contains(QLatin1String("stream=.")) || c.contains(QLatin1String("stream=&")))
            return std::nullopt;
        // A "cmd" that is not playable for another reason still leaves "url" to be tried.
        if (auto url = playableURL(c))
            return url;
    }
    if (auto u = nonEmptyText(*js, "url"))
        return playableURL(*u);
    return std::nullopt;
}

// ---------------------------------------------------------------------------
// Catalogue items

QList<Channel> StalkerAPI::convertChannels(const QJsonArray &items, const QString &portalURL, const CategoryMap &genres)
{
    // Needs a "cmd" besides the name, because the channel id is taken from it; an item without one
    // is left out.
    return convertNamedItems<Channel>(items, [&](const QJsonObject &o, const QString &raw) -> std::optional<Channel> {
        const auto cmd = nonEmptyText(o, "cmd");
        if (!cmd)
            return std::nullopt;
        Channel c;
        c.id = QUuid::createUuid();
        c.name = cleanTitle(raw);
        const QString channelId = channelIdFromCmd(*cmd);
        // This is the id channelStreamURLImpl asks the portal with and the one its cache key is
        // built from.
        c.epgId = channelId;
        c.streamURL = placeholderURL(QStringLiteral("http://localhost/ch/"), channelId, QStringLiteral("_"));
        c.originalCmd = *cmd;
        if (auto logo = nonEmptyText(o, "logo"))
            c.logoURL = absoluteURL(*logo, portalURL);
        c.category = categoryNameOf(o, "tv_genre_id", "tv_genre_name", genres);

        c.country = text(o, "country");
        c.language = text(o, "language");
        c.groupId = text(o, "group_id");
        c.groupName = text(o, "group_name");
        c.bitrate = intValue(o, "bitrate");
        const QJsonValue catchup = o.value(QLatin1String("catchup"));
        // Catch-up counts as supported for a JSON true or the number 1.
        c.catchupSupported = (catchup.isBool() && catchup.toBool()) || (jsonInt(catchup) == qint64(1));
        c.catchupDays = intValue(o, "catchup_days");
        // The leading space is part of the test, so " HD" is not found in "News FHD", and that
        // form needs its own check.
        c.isHD = raw.contains(QLatin1String(" HD")) || raw.contains(QLatin1String(" FHD"))
                 || raw.contains(QLatin1String(" 4K"));
        // The highest quality is tested first: a name with both " FHD" and " 4K" becomes uhd. By
        // the last branch neither is present, so isHD can only come from " HD".
        if (raw.contains(QLatin1String(" 4K")))
            c.resolution = Resolution::uhd;
        else if (raw.contains(QLatin1String(" FHD")))
            c.resolution = Resolution::fhd;
        else
            c.resolution = c.isHD ? Resolution::hd : Resolution::sd;
        c.streamType = StreamType::live;
        return c;
    });
}

QList<Movie> StalkerAPI::convertMovies(const QJsonArray &items, const QString &portalURL, const CategoryMap &categories)
{
    // The name is the only field a movie must have. Fields that cannot be read stay unset or get a
    // default, and the movie is kept.
    return convertNamedItems<Movie>(items, [&](const QJsonObject &o, const QString &name) {
        Movie m;
        m.id = QUuid::createUuid();
        m.title = cleanTitle(name);
        // Accepts an id sent as text or as a number; without one the placeholder address is built
        // with "0".
        const QString movieId = idText(o, "id").value_or(QStringLiteral("0"));
        m.videoURL = placeholderURL(QStringLiteral("http://localhost/vod/"), movieId);
        m.posterURL = pictureFrom(o, {"cover", "poster", "logo", "screenshot_uri"}, portalURL);
        m.year = numericTextValue(o, "year");
        // The first key that holds text decides. If that text is not a plain number, the rating
        // stays unset and the second key is not consulted.
        if (auto r = firstText(o, {"rating_imdb", "rating_kinopoisk"}))
            m.rating = decimalText(*r);
        if (auto d = firstText(o, {"duration", "length"}))
            m.duration = numericText(*d);
        if (auto g = text(o, "genre"))
            m.genres = g->split(QLatin1Char(','));
        m.description = text(o, "description").value_or(QString());
        m.originalCmd = text(o, "cmd");
        m.categoryId = text(o, "category_id");
        // The genre table loaded from the portal wins over the name inside the item, so movies of
        // one category share one label.
        m.categoryName = categoryNameOf(o, "category_id", "category_name", categories);
        return m;
    });
}

QList<Series> StalkerAPI::convertSeries(const QJsonArray &items, const QString &portalURL, const CategoryMap &categories)
{
    return convertNamedItems<Series>(items, [&](const QJsonObject &o, const QString &name) {
        Series s;
        s.id = QUuid::createUuid();
        s.title = cleanTitle(name);
        // A "series_id" text decides alone: if it is not a number the id stays unset, and "id" is
        // not looked at.
        if (auto sid = text(o, "series_id")) {
            s.seriesId = numericText(*sid);
        } else if (auto idString = text(o, "id")) {
            // Of an id such as "123:1", the part before the first colon is the series, here 123.
            const QStringList pieces = idString->split(QLatin1Char(':'), Qt::SkipEmptyParts);
            if (!pieces.isEmpty() && numericText(pieces.first())) {
                s.seriesId = numericText(pieces.first());
            } else {
                // The first piece is not a number, so the digits are gathered: "s45" gives 45. An
                // id without digits leaves nothing that numericText could read as a number.
                QString digits;
                for (QChar ch : *idString)
                    if (ch >= QLatin1Char('0') && ch <= QLatin1Char('9'))
                        digits.append(ch);
                s.seriesId = numericText(digits);
            }
        } else {
            // The id is not text, so it is read as a JSON number.
            s.seriesId = intValue(o, "id");
        }
        s.posterURL = pictureFrom(o, {"cover", "poster", "screenshot_uri", "logo"}, portalURL);
        if (auto b = nonEmptyText(o, "backdrop"))
            s.backdropURL = absoluteURL(*b, portalURL);
        s.year = numericTextValue(o, "year");
        if (auto r = firstText(o, {"rating", "rating_imdb"}))
            s.rating = decimalText(*r);
        const QString genreText = firstText(o, {"genres_str", "genre"}).value_or(QString());
        // Pieces are trimmed one by one: "Drama, Crime" gives "Drama" and "Crime". The first piece
        // may serve as the category name below.
        for (const QString &piece : genreText.split(QLatin1Char(',')))
            s.genres.append(trimSpacesAndTabs(piece));
        s.categoryId = idText(o, "category_id");
        // Order of preference: the category table, the item's own "category_name", then the first
        // genre. With no category at all, "Drama, Crime" files the series under "Drama".
        std::optional<QString> catName;
        if (s.categoryId && categories.contains(*s.categoryId))
            catName = categories.value(*s.categoryId);
        else
            catName = text(o, "category_name");
        if (!catName || catName->isEmpty())
            catName = s.genres.isEmpty() ? QString() : s.genres.first();
        s.categoryName = catName;
        if (auto plot = text(o, "plot"))
            s.description = *plot;
        else
            s.description = text(o, "description").value_or(QString());
        return s;
    });
}

// ---------------------------------------------------------------------------
// Episode records

qint64 StalkerAPI::extractSeasonNumber(const QJsonObject &record)
{
    // Goes from the most explicit source to the vaguest: a JSON number, a number sent as text, the
    // title, and finally 1. Both keys are tried as numbers first, so "season": "2" with
    // "season_number": 3 gives 3.
    if (auto n = firstInt(record, {"season", "season_number"}))
        return *n;
    for (const char *k : {"season", "season_number"})
        if (auto n = numericTextValue(record, k))
            return *n;
    const auto display = displayText(record);
    if (!display)
        return 1;
    // "S02E05" gives 2. The episode part must follow, so an "S" with digits alone is not taken for
    // a season.
    static const QRegularExpression marker(QStringLiteral("[Ss](\\d+)[Ee]\\d+"));
    static const QRegularExpression word(QStringLiteral("[Ss]eason\\s*(\\d+)"));
    if (auto n = firstCapturedNumber(marker, *display))
        return *n;
    if (auto n = firstCapturedNumber(word, *display))
        return *n;
    return 1;
}

// Works down the same ladder as extractSeasonNumber, but ends with the record's place in the list,
// so a record without a number still gets one.
qint64 StalkerAPI::extractEpisodeNumber(const QJsonObject &record, qint64 position)
{
    if (auto n = firstInt(record, {"episode", "episode_number", "number"}))
        return *n;
    for (const char *k : {"episode", "episode_number"})
        if (auto n = numericTextValue(record, k))
            return *n;
    if (const auto display = displayText(record)) {
        // Tried in this order, so "S02E05 Episode 9" gives 5.
        static const QList<QRegularExpression> patterns = {
            QRegularExpression(QStringLiteral("[Ss]\\d+[Ee](\\d+)")),
            QRegularExpression(QStringLiteral("[Ee]pisode\\s*(\\d+)")),
            QRegularExpression(QStringLiteral("[Ee]p\\.?\\s*(\\d+)")),
        };
        for (const auto &re : patterns)
            if (auto n = firstCapturedNumber(re, *display))
                return *n;
    }
    // Positions count from 0 and episodes from 1: the first record becomes episode 1. The place
    // refers to the list passed in, so filtering it beforehand shifts these numbers.
    return position + 1;
}

// Decides whether a record is an episode of this series. A series number in the record settles it;
// without one, a command or an episode or season key is enough.
bool StalkerAPI::isEpisodeItem(const QJsonObject &record, qint64 seriesId)
{
    const bool hasCmd = nonEmptyText(record, "cmd").has_value();
    // The first key with a readable number decides, yes or no. A record with another series'
    // number is refused even when it has a command, and "movie_id" matters only if "series_id"
    // gave none.
    for (const char *k : {"series_id", "movie_id"}) {
        if (auto n = intValue(record, k))
            return *n == seriesId;
        if (auto n = numericTextValue(record, k))
            return *n == seriesId;
    }
    if (hasCmd)
        return true;
    // Presence of the key is enough; its value is not read here.
    for (const char *k : {"episode", "episode_number", "season", "season_number"})
        if (record.contains(QLatin1String(k)))
            return true;
    return false;
}

QList<QJsonObject> StalkerAPI::filterEpisodeItems(const QList<QJsonObject> &records, qint64 seriesId)
{
    QList<QJsonObject> out;
    for (const auto &r : records)
        if (isEpisodeItem(r, seriesId))
            out.append(r);
    return out;
}

// Tells a season folder from an episode by two signs: a word for season in the name, or a command
// that is base64 of a JSON object with "season_num".
bool StalkerAPI::isSeasonEntry(const QJsonObject &item)
{
    // Lowered once, so the words in the list must be lower case too.
    const QString name = text(item, "name").value_or(QString()).toLower();
    for (const char *w : {"season", "sezona", "staffel", "saison"})
        if (name.contains(QLatin1String(w)))
            return true;
    const QString cmd = text(item, "cmd").value_or(QString());
    // A command that does not decode, or decodes to something other than a JSON object, is not an
    // error; the item simply is not a season.
    if (auto bytes = strictBase64(cmd)) {
        QJsonParseError err{};
        const QJsonDocument doc = QJsonDocument::fromJson(*bytes, &err);
        if (err.error == QJsonParseError::NoError && doc.isObject() && doc.object().contains(QLatin1String("season_num")))
            return true;
    }
    return false;
}

// Builds a season with sorted episodes and one episode per number. The list is taken by value
// because it is reordered and its items are moved out.
Season StalkerAPI::makeSeason(qint64 number, QList<Episode> episodes)
{
    // Sorting must be stable and come before the duplicate check, so the first record the portal
    // sent for a number wins: 2, 1, 2 becomes 1, 2 with the earlier 2.
    stableSortByNumber(episodes);
    QList<Episode> kept;
    QSet<qint64> seen;
    for (auto &e : episodes) {
        if (seen.contains(e.number))
            continue;
        seen.insert(e.number);
        kept.append(std::move(e));
    }
    Season s;
    s.id = QUuid::createUuid();
    s.number = number;
    s.name = QStringLiteral("Season %1").arg(number);
    s.episodes = std::move(kept);
    return s;
}

// Turns a flat list of records into seasons: each record gets its numbers from the extract
// methods, is grouped by season, and makeSeason then sorts the groups and drops repeats.
QList<Season> StalkerAPI::parseEpisodeItems(const QList<QJsonObject> &records, qint64 seriesId, const QString &portalURL)
{
    QMap<qint64, QList<Episode>> groups;
    for (qsizetype p = 0; p < records.size(); ++p) {
        const QJsonObject &r = records[p];
        const qint64 season = extractSeasonNumber(r);
        // The position runs through the whole list, not through one season: a record without any
        // number at index 4 becomes episode 5.
        const qint64 n = extractEpisodeNumber(r, p);
        Episode e;
        e.id = QUuid::createUuid();
        e.number = n;
        const QString rawTitle = firstText(r, {"name", "title", "o_name"}).value_or(QStringLiteral("Episode %1").arg(n));
        // The numbering goes first and the language tag second, since both rules look at the start
        // of the text: "S01E02 - |FR| Pilot" ends as "Pilot".
        e.title = cleanTitle(cleanEpisodeTitle(rawTitle));
        e.description = firstText(r, {"description", "plot"}).value_or(QString());
        // The first key holding text decides, and an empty text means no picture even if a later
        // key has one.
        if (auto pic = firstText(r, {"movie_image", "screenshot_uri", "cover", "logo"}); pic && !pic->isEmpty())
            e.thumbnailURL = absoluteURL(*pic, portalURL);
        // Text values are tried before JSON numbers, so a readable text in "time" wins over a
        // number in "duration".
        if (auto d = numericTextValue(r, "duration"))
            e.duration = d;
        else if (auto t = numericTextValue(r, "time"))
            e.duration = t;
        else if (auto di = intValue(r, "duration"))
            e.duration = di;
        else
            e.duration = intValue(r, "time");
        // A placeholder that names the episode; its scheme is not one playableURL accepts.
        e.videoURL = QUrl(QStringLiteral("stalker://series/%1/%2/%3").arg(seriesId).arg(season).arg(n));
        const QString cmd = text(r, "cmd").value_or(QString());
        // The portal's command is the preferred file id, then the record's own id as text or
        // number. Failing those, one is composed, such as "7_s2_e5" for series 7, season 2,
        // episode 5.
        if (!cmd.isEmpty())
            e.fileId = cmd;
        else if (auto idText = text(r, "id"))
            e.fileId = *idText;
        else if (auto idNum = intValue(r, "id"))
            e.fileId = QString::number(*idNum);
        else
            e.fileId = QStringLiteral("%1_s%2_e%3").arg(seriesId).arg(season).arg(n);
        e.episodeId = episodeIdOf(r);
        e.seriesId = seriesId;
        e.seasonNumber = season;
        e.episodeNumber = n;
        if (!cmd.isEmpty())
            e.cmd = cmd;
        groups[season].append(std::move(e));
    }
    QList<Season> seasons;
    // The map walks its seasons in ascending order. Its lists are moved out, so groups must not be
    // read after this loop.
    for (auto it = groups.begin(); it != groups.end(); ++it)
        seasons.append(makeSeason(it.key(), std::move(it.value())));
    stableSortByNumber(seasons);
    return seasons;
}

// Handles replies whose season entries carry their episodes inside. Number and name come from the
// entry itself, and an entry with no usable episodes is left out, so the result can be empty.
QList<Season> StalkerAPI::parseSeasonList(const QList<QJsonObject> &records, qint64 seriesId, const QString &portalURL)
{
    QList<Season> out;
    for (const auto &r : records) {
        const qint64 number = firstInt(r, {"season_number", "season", "number"}).value_or(1);
        const QString name = firstText(r, {"name", "title"}).value_or(QStringLiteral("Season %1").arg(number));
        const auto episodes = nonEmptyObjectArray(r.value(QLatin1String("episodes")));
        if (!episodes)
            continue;
        // Filtered before parsing, so records of another series neither appear nor take up a
        // position in the numbering.
        const auto kept = filterEpisodeItems(*episodes, seriesId);
        if (kept.isEmpty())
            continue;
        const auto parsed = parseEpisodeItems(kept, seriesId, portalURL);
        if (parsed.isEmpty())
            continue;
        Season s;
        s.id = QUuid::createUuid();
        s.number = number;
        s.name = name;
        s.episodes = parsed.first().episodes;
        out.append(std::move(s));
    }
    stableSortByNumber(out);
    return out;
}

// Used when the season is already known: it is taken from the argument and not searched for in the
// records. Records with equal numbers are all kept here, unlike in makeSeason.
QList<Episode> StalkerAPI::parseSeasonEpisodeItems(const QList<QJsonObject> &records, qint64 season,
                                                    qint64 seriesId) const
{
    QList<Episode> out;
    for (qsizetype p = 0; p < records.size(); ++p) {
        const QJsonObject &r = records[p];
        Episode e;
        e.id = QUuid::createUuid();
        // Without a number of its own, the record at index 0 becomes episode 1, the next one 2,
        // and so on.
        e.number = firstInt(r, {"series_number", "episode_number"}).value_or(p + 1);
        const qint64 n = e.number;
        e.title = firstText(r, {"name", "o_name"}).value_or(QStringLiteral("Episode %1").arg(n));
        e.description = text(r, "description").value_or(QString());
        if (auto pic = firstText(r, {"screenshot_uri", "pic"}); pic && !pic->isEmpty()) {
            // A full address is used as it stands. Anything else needs the cached portal address
            // to be completed, and without one the episode has no thumbnail.
            if (pic->startsWith(QLatin1String("http"))) {
                const QUrl u(*pic, QUrl::TolerantMode);
                if (u.isValid() && !u.isEmpty())
                    e.thumbnailURL = u;
            } else if (m_cachedPortalURL) {
                e.thumbnailURL = absoluteURL(*pic, *m_cachedPortalURL);
            }
        }
        e.videoURL = QUrl(QStringLiteral("http://placeholder/episode"));
        // Series 7, season 2, episode 5 gives "7:2:5", the form parseColonId takes apart when
        // episodeStreamURLImpl makes the link.
        e.fileId = stalker::colonFileId(seriesId, season, n);
        e.seriesId = seriesId;
        e.seasonNumber = season;
        e.episodeNumber = n;
        // Kept for information beside the file id; episodeStreamURLImpl does not read it.
        if (auto cmd = nonEmptyText(r, "cmd"))
            e.cmd = cmd;
        out.append(std::move(e));
    }
    // Sorted after the loop because the fallback numbers depend on the order in which the portal
    // sent the records.
    stableSortByNumber(out);
    return out;
}

} // namespace kalvane
