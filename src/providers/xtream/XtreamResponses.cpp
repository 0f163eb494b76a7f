/*
 * Turns the bodies of player API answers into structs, along two paths. Small answers are parsed
 * into a QJsonDocument and picked apart with the opt helpers; the big lists and the series details
 * are read value by value with JsonReader, so no document stands in memory beside the body. On the
 * list path readNamedItems runs on top of readObjectArray, and collect gathers its items when a
 * caller wants a QList. Both paths are loosely typed: a member of the wrong shape becomes absent
 * and an item that lacks its id is skipped and counted, while a wrong root makes the decoder throw
 * DecodingError.
 */
#include "providers/xtream/XtreamResponses.h"

#include "model/Error.h"
#include "providers/http/Utf8.h"
#include "providers/xtream/JsonReader.h"
#include "providers/xtream/NumberText.h"
#include "app/LanguageManager.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>
#include <QLoggingCategory>
#include <cmath>
#include <cstring>
#include <limits>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#include <unistd.h>
#endif

// With the warning threshold the debug lines about malformed bodies are off by default, while the
// summaries of skipped items are shown.
Q_LOGGING_CATEGORY(lcXtreamDecode, "kalvane.xtream.decode", QtWarningMsg)

namespace kalvane::xtream {

namespace {


// The key goes only to the debug log; the exception carries the same translated text whatever was
// wrong.
[[noreturn]] void typeMismatch(QLatin1String key)
{
    qCDebug(lcXtreamDecode) << "wrong type for key" << key;
    throw DecodingError(L(QStringLiteral("error.data.wrong_format")));
}

QJsonDocument parseDocument(const QByteArray &body)
{
    QJsonParseError error;
    QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || doc.isNull()) {
        qCDebug(lcXtreamDecode) << "not JSON:" << error.errorString() << "at" << error.offset;
        throw DecodingError(L(QStringLiteral("error.data.wrong_format")));
    }
    return doc;
}

QJsonArray arrayOf(const QByteArray &body)
{
    const QJsonDocument doc = parseDocument(body);
    if (!doc.isArray())
        typeMismatch(QLatin1String("<root>"));
    return doc.array();
}

QJsonObject objectOf(const QByteArray &body)
{
    const QJsonDocument doc = parseDocument(body);
    if (!doc.isObject())
        typeMismatch(QLatin1String("<root>"));
    return doc.object();
}

// A JSON number with a whole value within the signed 64-bit range.
std::optional<qint64> integerOf(const QJsonValue &v)
{
    // Tested first because toInteger gives its default for a text just as it does for a fraction.
    if (!v.isDouble())
        return std::nullopt;
    // toInteger reports failure only by returning its default, so the default is a value that
    // hardly occurs. When it does come back, the double tells the two cases apart: 12.5 yields the
    // sentinel but is not -2^63, so it is absent, while a real -2^63 is returned as the number it
    // is.
    constexpr qint64 sentinel = std::numeric_limits<qint64>::min();
    const qint64 i = v.toInteger(sentinel);
    if (i != sentinel)
        return i;
    const double d = v.toDouble();
    if (d == -9223372036854775808.0)
        return sentinel;
    return std::nullopt;
}

// Providers are loosely typed: ids and counts come as numbers or as decimal
// text, texts as numbers, anything as null or as some other shape. A text
// member takes a text or a number (whole numbers without ".0"); an integer
// member takes a whole number or a whole decimal text; anything else is absent.
std::optional<QString> looseText(const QJsonValue &v)
{
    if (v.isString())
        return v.toString();
    if (v.isDouble()) {
        // Whole numbers go through the integer form first, so a large id keeps all its digits
        // instead of passing through a double.
        if (auto i = integerOf(v))
            return QString::number(*i);
        const double d = v.toDouble();
        if (std::isfinite(d))
            return shortestDecimalText(d);
    }
    return std::nullopt;
}

std::optional<qint64> looseInt(const QJsonValue &v)
{
    if (v.isDouble())
        return integerOf(v);
    // The view refers to the temporary text, which lives until the end of this statement, so the
    // trimming needs no copy. " 42 " is read as 42.
    if (v.isString())
        return wholeInteger(QStringView(v.toString()).trimmed());
    return std::nullopt;
}

std::optional<QString> optText(const QJsonObject &o, QLatin1String key)
{
    // A missing key gives an undefined value, which looseText treats like null or any other shape:
    // absent, not an error.
    return looseText(o.value(key));
}

std::optional<qint64> optInt(const QJsonObject &o, QLatin1String key)
{
    return looseInt(o.value(key));
}

std::optional<QJsonObject> optObject(const QJsonObject &o, QLatin1String key)
{
    const QJsonValue v = o.value(key);
    // An empty array in place of an object, or null, counts as absent and does not fail the whole
    // answer.
    if (!v.isObject())
        return std::nullopt;
    return v.toObject();
}

// Counts what a list left out, for one diagnostic line per list.
struct Skipped
{
    // Each element is counted once in total and at most once in the other three, so their sum is
    // the number left out.
    qsizetype total = 0;
    qsizetype notObject = 0;
    qsizetype noId = 0;
    qsizetype noName = 0;

    void report(const char *list) const
    {
        const qsizetype skipped = notObject + noId + noName;
        if (skipped == 0)
            return;
        qCWarning(lcXtreamDecode).nospace()
            << list << ": skipped " << skipped << " of " << total << " items (" << noId << " without an id, "
            << noName << " without a name, " << notObject << " not an object)";
    }
};

// ---- streaming decoding of the big lists ----------------------------------

using Kind = JsonReader::Kind;

// N includes the closing zero of the literal, so "name" has N = 5 and 4 bytes are compared. The
// size is tested first, which keeps memcmp within the key. The match is case-sensitive.
template<size_t N>
inline bool is(QByteArrayView key, const char (&literal)[N])
{
    return key.size() == qsizetype(N - 1) && std::memcmp(key.data(), literal, N - 1) == 0;
}

// 4 MiB, both the smallest body worth releasing and the distance read between two releases, so
// that the system call is made once per step and not once per element.
constexpr qsizetype kReleaseStep = 4 << 20;

// Reads the body as a JSON array, calling member(reader, key) for every
// member of every object element and done() after each one; elements that
// are not objects are skipped and counted.
// Hands the whole pages of body[from, to) back to the system; they read as
// zeros afterwards. Returns where the next release may start.
const char *releasePages(const QByteArray &body, const char *from, const char *to)
{
#ifdef Q_OS_LINUX
    // Asked of the system once; the masks below rely on the page size being a power of two.
    static const quintptr page = quintptr(sysconf(_SC_PAGESIZE));
    // The start is rounded up and the end down, so bytes outside the range never lose their page.
    // With pages of 4096 bytes, from at 4196 and to at 12300 give 8192 and 12288: one page is
    // released and the next release starts at 12288.
    const quintptr begin = (quintptr(from) + page - 1) & ~(page - 1);
    const quintptr end = quintptr(to) & ~(page - 1);
    if (end > begin && begin >= quintptr(body.constData()))
        madvise(reinterpret_cast<void *>(begin), end - begin, MADV_DONTNEED);
    // Without a whole page in the range the start stays where it was, and the next call covers
    // these bytes again.
    return end > begin ? reinterpret_cast<const char *>(end) : from;
#else
    Q_UNUSED(body);
    Q_UNUSED(to);
    return from;
#endif
}

// Drives both callbacks in body order: member must consume exactly one value per call, or the next
// nextKey would start inside it, and done runs once for each object, even an empty one. Both run
// while the rest of the body is still unread, so an error further on comes after earlier elements
// have been handed out.
template<typename Member, typename Done>
void readObjectArray(const QByteArray &body, Skipped &skipped, Member member, Done done,
                     Consumed consumed = Consumed::keep)
{
    // The whole body is checked before the first element, so bad bytes near the end, or inside a
    // member that is skipped, are found before anything is handed out.
    if (!isValidUtf8(body))
        JsonReader::fail();
    // Only a body this reader alone holds may lose its pages.
    const bool release = consumed == Consumed::release && body.isDetached() && body.size() >= kReleaseStep;
    const char *released = body.constData();
    JsonReader r(body);
    if (r.peek() != Kind::array)
        typeMismatch(QLatin1String("<root>"));
    r.beginArray();
    while (r.nextElement()) {
        ++skipped.total;
        if (r.peek() != Kind::object) {
            // The value has to be consumed even though it is not wanted, otherwise the reader
            // would not stand at the next element.
            r.skipValue();
            ++skipped.notObject;
            continue;
        }
        r.beginObject();
        while (auto key = r.nextKey())
            member(r, *key);
        done();
        // A page short of the reading position: the reader may still be looking at its last bytes.
        if (release && r.position() - released >= kReleaseStep)
            released = releasePages(body, released, r.position() - 4096);
    }
    // Reached only after the closing bracket, to check what follows the array.
    r.finish();
}

// The streaming counterpart of looseText. Each branch consumes the value exactly once, also when
// the result is absent, which the member callbacks depend on.
std::optional<QString> streamOptText(JsonReader &r)
{
    switch (r.peek()) {
    case Kind::string: return r.readString();
    case Kind::number: {
        const auto n = r.readNumber();
        if (n.integer)
            return QString::number(*n.integer);
        if (std::isfinite(n.value))
            return shortestDecimalText(n.value);
        return std::nullopt;
    }
    default: r.skipValue(); return std::nullopt;
    }
}

std::optional<qint64> streamOptInt(JsonReader &r)
{
    switch (r.peek()) {
    case Kind::number: return r.readNumber().integer;
    // The text is trimmed before it is read as a number, the same as in looseInt, so " 7 " gives
    // 7.
    case Kind::string: return wholeInteger(QStringView(r.readString()).trimmed());
    default: r.skipValue(); return std::nullopt;
    }
}

// Reads a list whose elements are identified by an integer id under idKey
// and a "name"; every other member goes to field(reader, key, item). An
// element without either is left out, the rest of the list is kept; take(item)
// gets each element kept, as soon as it is read.
template<typename T, typename Field, typename Take>
void readNamedItems(const QByteArray &body, QLatin1String idKey, qint64 T::*id, Field field, const char *list,
                    Take take, Consumed consumed)
{
    // One item is filled and emptied again for all elements; the two flags say whether id and name
    // were present, since an id of 0 and an empty name are valid values.
    T item;
    bool hasId = false, hasName = false;
    Skipped skipped;
    const QByteArrayView idKeyBytes(idKey.data(), idKey.size());
    readObjectArray(
        body, skipped,
        [&](JsonReader &r, QByteArrayView key) {
            if (key == idKeyBytes) {
                auto v = streamOptInt(r);
                // Set from each occurrence and not just switched on: when the key is repeated, the
                // last one decides, so 5 followed by null leaves the element without an id.
                hasId = v.has_value();
                item.*id = v.value_or(0);
            } else if (is(key, "name")) {
                auto v = streamOptText(r);
                hasName = v.has_value();
                item.name = v.value_or(QString());
            } else {
                field(r, key, item);
            }
        },
        [&] {
            // The id is looked at first, so an element lacking both is counted once, under noId.
            if (!hasId)
                ++skipped.noId;
            else if (!hasName)
                ++skipped.noName;
            else
                take(item);
            // take gets a reference and may move the item out, so it is replaced as a whole. This
            // also keeps an optional member of one element from showing up in the next.
            item = T();
            hasId = hasName = false;
        },
        consumed);
    // Not reached when the reading throws, so a broken body leaves no summary.
    skipped.report(list);
}

// The body is read twice, once to count the keys and once to decode, so that the list is allocated
// in one go and does not have to move its items while growing. It is kept intact, as the caller
// still owns it.
template<typename T>
QList<T> collect(const QByteArray &body, const char *idKey,
                 void (*read)(const QByteArray &, const std::function<void(T &)> &, Consumed))
{
    QList<T> out;
    out.reserve(countMembers(body, idKey));
    read(body, [&](T &item) { out.append(std::move(item)); }, Consumed::keep);
    return out;
}

// Text as it is; a number as its shortest decimal text; else nothing.
std::optional<QString> streamRatingText(JsonReader &r)
{
    switch (r.peek()) {
    case Kind::string: return r.readString();
    case Kind::number: return shortestDecimalText(r.readNumber().value);
    default: r.skipValue(); return std::nullopt;
    }
}

} // namespace

std::optional<QString> errorReply(const QByteArray &body)
{
    // Cheap test first: an error reply is a small object.
    qsizetype i = 0;
    // Skips the four whitespace characters of JSON. A list then shows its "[" and is turned down
    // below without being parsed, which matters for bodies of many megabytes.
    while (i < body.size() && (body[i] == ' ' || body[i] == '\n' || body[i] == '\r' || body[i] == '\t'))
        ++i;
    if (i >= body.size() || body[i] != '{')
        return std::nullopt;
    // A body that starts with a brace but does not parse gives none here and no exception; the
    // decoder called afterwards is the one that throws.
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (!doc.isObject())
        return std::nullopt;
    const QJsonValue error = doc.object().value(QLatin1String("error"));
    // Only a text counts as an error message. An empty text still does, and gives a value that is
    // empty, not none.
    if (!error.isString())
        return std::nullopt;
    return error.toString();
}

AuthResponse decodeAuthResponse(const QByteArray &body)
{
    const QJsonObject o = objectOf(body);
    AuthResponse r;
    // A missing "user_info" leaves userInfo unset, which callers can tell from a present one whose
    // members are all absent.
    if (auto u = optObject(o, QLatin1String("user_info"))) {
        UserInfo info;
        info.username = optText(*u, QLatin1String("username"));
        info.status = optText(*u, QLatin1String("status"));
        info.expDate = optText(*u, QLatin1String("exp_date"));
        info.maxConnections = optText(*u, QLatin1String("max_connections"));
        info.activeConnections = optText(*u, QLatin1String("active_cons"));
        // Kept as text like the other members, so 1 and "1" both arrive as "1" and the meaning is
        // left to the caller.
        info.isTrial = optText(*u, QLatin1String("is_trial"));
        r.userInfo = info;
    }
    if (auto s = optObject(o, QLatin1String("server_info"))) {
        ServerInfo info;
        info.url = optText(*s, QLatin1String("url"));
        info.port = optText(*s, QLatin1String("port"));
        r.serverInfo = info;
    }
    return r;
}

QList<CategoryData> decodeCategories(const QByteArray &body)
{
    const QJsonArray array = arrayOf(body);
    QList<CategoryData> out;
    out.reserve(array.size());
    Skipped skipped;
    for (const QJsonValue &v : array) {
        ++skipped.total;
        if (!v.isObject()) {
            ++skipped.notObject;
            continue;
        }
        const QJsonObject o = v.toObject();
        // Category ids are texts, so 12 and "12" give the same id "12" and can be matched with the
        // category_id of a stream, which is read by the same rule.
        auto id = optText(o, QLatin1String("category_id"));
        auto name = optText(o, QLatin1String("category_name"));
        if (!id)
            ++skipped.noId;
        else if (!name)
            ++skipped.noName;
        else
            out.append({*id, *name});
    }
    skipped.report("categories");
    return out;
}

// A plain byte search without parsing. The result serves as a size to reserve, so a count that is
// off costs some memory or a reallocation but never changes the decoded list.
qsizetype countMembers(QByteArrayView body, const char *key)
{
    // A quoted key followed by its colon; a text that holds it only makes the count larger.
    const QByteArray needle = '"' + QByteArray(key) + '"';
    qsizetype count = 0;
    const char *p = body.data();
    const char *end = p + body.size();
    while (p < end) {
        const void *hit = memmem(p, size_t(end - p), needle.constData(), size_t(needle.size()));
        if (!hit)
            break;
        ++count;
        // Continues behind the match, so each occurrence is counted once and the loop always moves
        // forward.
        p = static_cast<const char *>(hit) + needle.size();
    }
    return count;
}

QList<StreamData> decodeStreams(const QByteArray &body)
{
    // The default argument of a function is not part of its pointer type, so collect passes the
    // Consumed value itself.
    return collect<StreamData>(body, "stream_id", &readStreams);
}

QList<VodItem> decodeVodItems(const QByteArray &body)
{
    return collect<VodItem>(body, "stream_id", &readVodItems);
}

QList<SeriesData> decodeSeriesList(const QByteArray &body)
{
    return collect<SeriesData>(body, "series_id", &readSeriesList);
}

void readStreams(const QByteArray &body, const std::function<void(StreamData &)> &take, Consumed consumed)
{
    // readNamedItems deals with "stream_id" and "name" before this callback is asked, so neither
    // appears below. Unknown members must reach skipValue, as an unread value would derail the
    // reader.
    readNamedItems(body, QLatin1String("stream_id"), &StreamData::streamId,
                          [](JsonReader &r, QByteArrayView key, StreamData &s) {
                              if (is(key, "stream_icon")) {
                                  s.streamIcon = streamOptText(r);
                              } else if (is(key, "category_id")) {
                                  s.categoryId = streamOptText(r);
                              } else if (is(key, "category_name")) {
                                  s.categoryName = streamOptText(r);
                              } else if (is(key, "tv_archive")) {
                                  s.tvArchive = streamOptInt(r);
                              } else if (is(key, "tv_archive_days")) {
                                  s.tvArchiveDays = streamOptInt(r);
                              } else if (is(key, "epg_channel_id")) {
                                  s.epgChannelId = streamOptText(r);
                              } else if (is(key, "tv_archive_duration")) {
                                  s.tvArchiveDuration = streamOptInt(r);
                              } else {
                                  r.skipValue();
                              }
                          },
                          "live streams", take, consumed);
}

void readVodItems(const QByteArray &body, const std::function<void(VodItem &)> &take, Consumed consumed)
{
    readNamedItems(
        body, QLatin1String("stream_id"), &VodItem::streamId,
        [](JsonReader &r, QByteArrayView key, VodItem &item) {
            if (is(key, "description")) {
                item.description = streamOptText(r);
            } else if (is(key, "stream_icon")) {
                item.streamIcon = streamOptText(r);
            } else if (is(key, "category_id")) {
                item.categoryId = streamOptText(r);
            } else if (is(key, "category_name")) {
                item.categoryName = streamOptText(r);
            } else if (is(key, "container_extension")) {
                item.containerExtension = streamOptText(r);
            } else if (is(key, "duration")) {
                item.duration = streamOptText(r);
            } else if (is(key, "genre")) {
                item.genre = streamOptText(r);
            } else if (is(key, "tmdb_id")) {
                item.tmdbId = streamOptInt(r);
            } else if (is(key, "rating")) {
                // Ratings have a reader of their own: every number goes through its double value,
                // whether it is whole or not.
                item.rating = streamRatingText(r);
            } else if (is(key, "year")) {
                // Stricter than the other texts: a year has to be a text or a whole number. 1999
                // becomes "1999", while 1999.5 is absent where streamOptText would give "1999.5".
                if (r.peek() == Kind::string) {
                    item.year = r.readString();
                } else if (r.peek() == Kind::number) {
                    const auto n = r.readNumber();
                    item.year = n.integer ? std::optional<QString>(QString::number(*n.integer)) : std::nullopt;
                } else {
                    r.skipValue();
                    // Clears what an earlier "year" of the same element may have set, as the
                    // assignments above do by themselves.
                    item.year.reset();
                }
            } else {
                r.skipValue();
            }
        },
        "movies", take, consumed);
}

void readSeriesList(const QByteArray &body, const std::function<void(SeriesData &)> &take, Consumed consumed)
{
    readNamedItems(body, QLatin1String("series_id"), &SeriesData::seriesId,
                          [](JsonReader &r, QByteArrayView key, SeriesData &s) {
                              if (is(key, "cover")) {
                                  s.cover = streamOptText(r);
                              } else if (is(key, "plot")) {
                                  s.plot = streamOptText(r);
                              } else if (is(key, "releasedate")) {
                                  s.releaseDate = streamOptText(r);
                              } else if (is(key, "category_id")) {
                                  s.categoryId = streamOptText(r);
                              } else if (is(key, "category_name")) {
                                  s.categoryName = streamOptText(r);
                              } else if (is(key, "rating")) {
                                  s.rating = streamRatingText(r);
                              } else {
                                  r.skipValue();
                              }
                          },
                          "series", take, consumed);
}

namespace {

// An object member's value when it may come more than once: the last one counts.
std::optional<QString> streamEpisodeId(JsonReader &r)
{
    switch (r.peek()) {
    case Kind::string: return r.readString();
    case Kind::number: {
        const auto n = r.readNumber();
        // A fraction is no id: 12 becomes "12", but 12.5 gives none, and streamEpisodes then
        // leaves the episode out.
        return n.integer ? std::optional<QString>(QString::number(*n.integer)) : std::nullopt;
    }
    default: r.skipValue(); return std::nullopt;
    }
}

std::optional<qint64> streamEpisodeNumber(JsonReader &r)
{
    switch (r.peek()) {
    case Kind::number: return r.readNumber().integer;
    case Kind::string: return wholeInteger(r.readString());
    default: r.skipValue(); return std::nullopt;
    }
}

std::optional<EpisodeInfo> streamEpisodeInfo(JsonReader &r)
{
    if (r.peek() != Kind::object) {
        r.skipValue();
        // None means that "info" was not an object; an empty object gives an EpisodeInfo with all
        // members absent.
        return std::nullopt;
    }
    EpisodeInfo info;
    r.beginObject();
    while (auto key = r.nextKey()) {
        if (is(*key, "plot"))
            info.plot = streamOptText(r);
        else if (is(*key, "duration"))
            info.duration = streamOptText(r);
        else if (is(*key, "movie_image"))
            info.movieImage = streamOptText(r);
        else
            r.skipValue();
    }
    return info;
}

// One season's array; elements that are not objects or have no id are
// counted and left out.
QList<EpisodeData> streamEpisodes(JsonReader &r, Skipped &skipped)
{
    // The caller has already seen that the value is an array. The counters belong to the caller
    // and run on across seasons, so one line reports the whole series.
    QList<EpisodeData> episodes;
    r.beginArray();
    while (r.nextElement()) {
        ++skipped.total;
        if (r.peek() != Kind::object) {
            r.skipValue();
            ++skipped.notObject;
            continue;
        }
        EpisodeData d;
        r.beginObject();
        while (auto key = r.nextKey()) {
            if (is(*key, "id"))
                d.id = streamEpisodeId(r);
            else if (is(*key, "episode_num"))
                d.episodeNum = streamEpisodeNumber(r);
            else if (is(*key, "title"))
                d.title = streamOptText(r);
            else if (is(*key, "container_extension"))
                d.containerExtension = streamOptText(r);
            else if (is(*key, "info"))
                d.info = streamEpisodeInfo(r);
            else
                r.skipValue();
        }
        // Tested after all members are read, because "id" may stand anywhere in the object. A
        // missing title or number does not drop an episode.
        if (!d.id) {
            ++skipped.noId;
            continue;
        }
        episodes.append(std::move(d));
    }
    return episodes;
}

} // namespace

SeriesInfoResponse decodeSeriesInfo(const QByteArray &body)
{
    // Read in one pass straight into the decoded seasons: a long series
    // makes a large body, and a document built first doubled the work.
    if (!isValidUtf8(body))
        JsonReader::fail();
    JsonReader r(body);
    if (r.peek() != Kind::object)
        typeMismatch(QLatin1String("<root>"));
    std::optional<QString> error;
    std::optional<SeriesInfoData> info;
    std::optional<QList<std::pair<QString, QList<EpisodeData>>>> seasons;
    Skipped skipped;
    r.beginObject();
    while (auto key = r.nextKey()) {
        if (is(*key, "error")) {
            // readString consumes the value only when it is a text; any other kind is still
            // waiting and is skipped below. A later "error" that is no text clears an earlier one.
            error = r.peek() == Kind::string ? std::optional<QString>(r.readString()) : std::nullopt;
            if (!error)
                r.skipValue();
        } else if (is(*key, "info")) {
            // Reset before the kind is tested, so a repeated "info" of another shape removes the
            // earlier one.
            info.reset();
            if (r.peek() != Kind::object) {
                r.skipValue();
                continue;
            }
            SeriesInfoData d;
            r.beginObject();
            while (auto k = r.nextKey()) {
                if (is(*k, "name"))
                    d.name = streamOptText(r);
                else if (is(*k, "cover"))
                    d.cover = streamOptText(r);
                else if (is(*k, "plot"))
                    d.plot = streamOptText(r);
                else
                    r.skipValue();
            }
            info = d;
        } else if (is(*key, "episodes")) {
            // An "episodes" that is not an object, such as an empty array, leaves the seasons
            // unset, whereas an empty object gives a list without seasons.
            seasons.reset();
            if (r.peek() != Kind::object) {
                r.skipValue();
                continue;
            }
            QList<std::pair<QString, QList<EpisodeData>>> list;
            // Starts over together with the list, so episodes skipped in an earlier "episodes"
            // object are not reported for this one.
            skipped = Skipped();
            r.beginObject();
            while (auto k = r.nextKey()) {
                QString name = QString::fromUtf8(*k);
                if (r.peek() != Kind::array) {
                    r.skipValue();
                    continue;
                }
                list.append({std::move(name), streamEpisodes(r, skipped)});
            }
            // As a JSON object holds them: ordered by key, a repeated key
            // keeping its last value.
            std::stable_sort(list.begin(), list.end(),
                             [](const auto &a, const auto &b) { return a.first < b.first; });
            QList<std::pair<QString, QList<EpisodeData>>> unique;
            for (qsizetype i = 0; i < list.size(); ++i) {
                // The stable sort keeps equal keys in body order, so the last of a run is the
                // latest. Keys "1", "2", "1" become "1", "1", "2": the first "1" is passed over
                // and the second kept. Only the entry ahead is compared, never one already moved
                // from.
                if (i + 1 < list.size() && list[i + 1].first == list[i].first)
                    continue;
                unique.append(std::move(list[i]));
            }
            seasons = std::move(unique);
        } else {
            r.skipValue();
        }
    }
    r.finish();
    SeriesInfoResponse out;
    // Looked at after finish, so a malformed body throws even when it names an error. With an
    // error, the info and seasons read along with it are dropped.
    if (error) {
        out.error = error;
        return out;
    }
    skipped.report("episodes");
    out.info = std::move(info);
    out.episodes = std::move(seasons);
    return out;
}

VodInfoResponse decodeVodInfo(const QByteArray &body)
{
    const QJsonObject o = objectOf(body);
    VodInfoResponse r;
    // "info" and "movie_data" are read independently and either may be missing. Members that occur
    // in both are kept apart, so the choice between them stays with the caller.
    if (auto info = optObject(o, QLatin1String("info"))) {
        VodInfo d;
        d.name = optText(*info, QLatin1String("name"));
        d.plot = optText(*info, QLatin1String("plot"));
        d.description = optText(*info, QLatin1String("description"));
        d.director = optText(*info, QLatin1String("director"));
        d.cast = optText(*info, QLatin1String("cast"));
        d.rating = optText(*info, QLatin1String("rating"));
        d.duration = optText(*info, QLatin1String("duration"));
        d.genre = optText(*info, QLatin1String("genre"));
        d.releaseDate = optText(*info, QLatin1String("releasedate"));
        r.info = d;
    }
    if (auto movie = optObject(o, QLatin1String("movie_data"))) {
        VodMovieData d;
        // The one integer among these members: 42 and "42" both give 42, other text is absent.
        d.streamId = optInt(*movie, QLatin1String("stream_id"));
        d.name = optText(*movie, QLatin1String("name"));
        d.plot = optText(*movie, QLatin1String("plot"));
        d.description = optText(*movie, QLatin1String("description"));
        d.director = optText(*movie, QLatin1String("director"));
        d.cast = optText(*movie, QLatin1String("cast"));
        d.rating = optText(*movie, QLatin1String("rating"));
        r.movieData = d;
    }
    return r;
}

} // namespace kalvane::xtream
