#pragma once

// Pieces the two XMLTV readers share: time reading and the compact output of
// one slice of a document. Internal to the guide parser.

#include "providers/xmltv/ProgramTable.h"
#include "providers/xmltv/XMLTVParser.h"

#include <QByteArrayView>
#include <QDateTime>
#include <QHash>
#include <QStringList>
#include <QTimeZone>
#include <QUrl>
#include <limits>
#include <optional>
#include <vector>

namespace kalvane::xmltv {

constexpr int kMaxOffsetSamples = 500;

// Days since 1970-01-01 of a proleptic Gregorian date.
constexpr qint64 daysFromCivil(qint64 y, unsigned m, unsigned d)
{
    y -= m <= 2;
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + qint64(doe) - 719468;
}

inline int daysInMonth(int y, int m)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0))
        return 29;
    return days[m - 1];
}

inline char16_t unitAt(QStringView s, qsizetype i) { return s[i].unicode(); }
inline char16_t unitAt(QByteArrayView s, qsizetype i) { return char16_t(uchar(s[i])); }
inline QString toText(QStringView s) { return s.toString(); }
inline QString toText(QByteArrayView s) { return QString::fromUtf8(s); }
inline bool isSpaceOrTab(char16_t c) { return c == u' ' || c == u'\t'; }
inline bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// The end of a programme that has no stop: it ends where the next programme
// of its channel starts, and is dropped when none follows.
constexpr qint64 kOpenEnd = std::numeric_limits<qint64>::min();

// An attribute that is missing or holds only blanks.
template<typename View>
bool isBlankValue(View s)
{
    for (qsizetype i = 0; i < s.size(); ++i)
        if (!isSpaceOrTab(unitAt(s, i)))
            return false;
    return true;
}

template<typename View>
bool readDigits(View s, qsizetype from, qsizetype count, int *out)
{
    int v = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = unitAt(s, i);
        if (c < u'0' || c > u'9')
            return false;
        v = v * 10 + (c - u'0');
    }
    *out = v;
    return true;
}

// "+HHMM" or "+HH:MM" in seconds east of UTC.
template<typename View>
std::optional<int> readOffset(View s)
{
    if (s.size() != 5 && s.size() != 6)
        return std::nullopt;
    const char16_t sign = unitAt(s, 0);
    if (sign != u'+' && sign != u'-')
        return std::nullopt;
    int h = 0;
    int m = 0;
    if (!readDigits(s, 1, 2, &h))
        return std::nullopt;
    const qsizetype minuteAt = s.size() == 6 ? 4 : 3;
    if (s.size() == 6 && unitAt(s, 3) != u':')
        return std::nullopt;
    if (!readDigits(s, minuteAt, 2, &m) || h > 23 || m > 59)
        return std::nullopt;
    const int seconds = h * 3600 + m * 60;
    return sign == u'-' ? -seconds : seconds;
}

// Reads XMLTV times. One instance per thread: it keeps a cache of local-time
// conversions and collects offset samples.
class TimeReader
{
public:
    TimeReader(const QTimeZone &zone, QStringList *samples)
        : m_zone(zone)
        , m_zoneIsUtc(!zone.isValid() || zone.id() == "UTC" || zone.id() == "Etc/UTC")
        , m_samples(samples)
    {
    }

    template<typename View>
    std::optional<qint64> read(View text)
    {
        qsizetype b = 0;
        qsizetype e = text.size();
        while (b < e && isSpaceOrTab(unitAt(text, b)))
            ++b;
        while (e > b && isSpaceOrTab(unitAt(text, e - 1)))
            --e;
        text = text.sliced(b, e - b);
        // "yyyyMMddHHmm", seconds optional as the format allows.
        if (text.size() < 12)
            return std::nullopt;
        int y, mo, d, h, mi, s = 0;
        if (!readDigits(text, 0, 4, &y) || !readDigits(text, 4, 2, &mo) || !readDigits(text, 6, 2, &d)
            || !readDigits(text, 8, 2, &h) || !readDigits(text, 10, 2, &mi))
            return std::nullopt;
        qsizetype timeEnd = 12;
        if (text.size() > 12 && isDigit(unitAt(text, 12))) {
            // A lone thirteenth digit is no time.
            if (text.size() < 14 || !readDigits(text, 12, 2, &s))
                return std::nullopt;
            timeEnd = 14;
        }
        if (mo < 1 || mo > 12 || d < 1 || d > daysInMonth(y, mo) || h > 23 || mi > 59 || s > 59)
            return std::nullopt;
        const qint64 localSeconds = daysFromCivil(y, unsigned(mo), unsigned(d)) * 86400 + h * 3600 + mi * 60 + s;

        View rest = text.sliced(timeEnd);
        qsizetype spaces = 0;
        while (spaces < rest.size() && isSpaceOrTab(unitAt(rest, spaces)))
            ++spaces;
        rest = rest.sliced(spaces);
        if (!rest.isEmpty()) {
            if (m_samples && m_samples->size() < kMaxOffsetSamples)
                m_samples->append(sample(rest));
            if (const auto offset = readOffset(rest))
                return (localSeconds - *offset) * 1000;
        }
        return fromLocal(localSeconds, y, mo, d, h, mi, s);
    }

private:
    // Offsets repeat: one shared text for a run of equal ones.
    template<typename View>
    QString sample(View rest)
    {
        if (m_lastSample.isNull() || toText(rest) != m_lastSample)
            m_lastSample = toText(rest);
        return m_lastSample;
    }
    QString sample(QByteArrayView rest)
    {
        if (m_lastSample.isNull() || rest != QByteArrayView(m_lastSampleRaw)) {
            m_lastSampleRaw = rest.toByteArray();
            m_lastSample = toText(rest);
        }
        return m_lastSample;
    }

    std::optional<qint64> fromLocal(qint64 localSeconds, int y, int mo, int d, int h, int mi, int s)
    {
        if (m_zoneIsUtc)
            return localSeconds * 1000;
        const auto it = m_cache.constFind(localSeconds);
        if (it != m_cache.constEnd())
            return *it;
        const QDateTime dt(QDate(y, mo, d), QTime(h, mi, s), m_zone);
        if (!dt.isValid())
            return std::nullopt;
        const qint64 ms = dt.toMSecsSinceEpoch();
        if (m_cache.size() > 100000)
            m_cache.clear();
        m_cache.insert(localSeconds, ms);
        return ms;
    }

    QTimeZone m_zone;
    bool m_zoneIsUtc;
    QStringList *m_samples;
    QHash<qint64, qint64> m_cache;
    QString m_lastSample;
    QByteArray m_lastSampleRaw;
};

// A programme as a slice holds it: indexes are into the slice's own tables.
struct ChunkRecord
{
    ProgramRecord record;
    int channel = 0;
};

// What the slices one worker thread read hold: programmes and texts end to
// end, reused slice after slice so the heap does not grow in small steps
// (growing it stalls every other thread of the process).
struct WorkerStore
{
    int index = 0;
    LargeVector<ChunkRecord> records;
    TextArena titles;
    TextArena icons;
    QByteArray descriptions; // those held in memory

    // Scratch of one slice, kept for the next.
    std::vector<quint32> titleSlots;
    std::vector<quint32> iconSlots;
    TextArena iconTexts;
    std::vector<quint32> iconResults;
    std::vector<quint32> categorySlots;
    TextArena categoryTexts;
    std::vector<quint32> categoryResults;

    struct Mark
    {
        size_t records, titles, titleBytes, icons, iconBytes;
        qsizetype descriptions;
    };
    Mark mark() const
    {
        return {records.size(), titles.ends.size(), titles.bytes.size(), icons.ends.size(), icons.bytes.size(),
                descriptions.size()};
    }
    void rollback(const Mark &m)
    {
        records.resize(m.records);
        titles.ends.resize(m.titles);
        titles.bytes.resize(m.titleBytes);
        icons.ends.resize(m.icons);
        icons.bytes.resize(m.iconBytes);
        descriptions.truncate(m.descriptions);
    }
};

// What one run of a reader over a document (or a slice of one) produced.
struct ChunkOutput
{
    WorkerStore *store = nullptr;              // holds the programmes and texts
    size_t recordsFrom = 0;                    // this slice's programmes in the store
    size_t recordsTo = 0;
    QList<QString> channels;                   // channel ids by local index
    QList<QString> categories;
    bool descriptionsInDocument = false;       // some records point into the document
    QList<QPair<QString, QString>> channelNames; // in document order
    QStringList offsetSamples;
    bool sawRoot = false;
    bool notXmltv = false;
    bool refused = false;
    bool xmlError = false;
    QString message;
};

// Keeps one copy of each text of a table within a slice; it probes the
// caller's `table`, reused from slice to slice.
class Interner
{
public:
    Interner(TextArena *arena, std::vector<quint32> *table, size_t size = 4096) : m_arena(arena), m_slots(*table)
    {
        m_slots.assign(size, 0);
    }

    quint32 intern(QByteArrayView text)
    {
        size_t i = qHash(text) & (m_slots.size() - 1);
        while (m_slots[i]) {
            const quint32 k = m_slots[i] - 1;
            if (m_arena->view(k) == text)
                return k;
            i = (i + 1) & (m_slots.size() - 1);
        }
        const quint32 k = m_arena->add(text);
        m_slots[i] = k + 1;
        if (++m_count * 2 > m_slots.size())
            grow();
        return k;
    }

private:
    void grow()
    {
        const std::vector<quint32> old = m_slots;
        m_slots.assign(old.size() * 2, 0);
        for (const quint32 slot : old) {
            if (!slot)
                continue;
            size_t i = qHash(m_arena->view(slot - 1)) & (m_slots.size() - 1);
            while (m_slots[i])
                i = (i + 1) & (m_slots.size() - 1);
            m_slots[i] = slot;
        }
    }

    TextArena *m_arena;
    std::vector<quint32> &m_slots; // arena index + 1, 0 for free
    size_t m_count = 0;
};

// Fills a ChunkOutput: interns channel ids, titles, categories and icons.
class ChunkWriter
{
public:
    explicit ChunkWriter(ChunkOutput *out)
        : m_out(out)
        , m_store(out->store)
        , m_titles(&out->store->titles, &out->store->titleSlots)
        , m_iconKeys(&out->store->iconTexts, &out->store->iconSlots)
        , m_iconResults(out->store->iconResults)
        , m_categoryKeys(&out->store->categoryTexts, &out->store->categorySlots, 256)
        , m_categoryResults(out->store->categoryResults)
    {
        m_store->iconTexts.bytes.clear();
        m_store->iconTexts.ends.clear();
        m_iconResults.clear();
        m_store->categoryTexts.bytes.clear();
        m_store->categoryTexts.ends.clear();
        m_categoryResults.clear();
    }

    // Local index of a channel id; -1 for an empty one.
    int channel(QByteArrayView id)
    {
        if (id.isEmpty())
            return -1;
        if (m_lastChannel >= 0 && id == QByteArrayView(m_lastChannelId))
            return m_lastChannel;
        m_lastChannelId = id.toByteArray();
        auto it = m_channelIndex.constFind(m_lastChannelId);
        if (it == m_channelIndex.constEnd()) {
            it = m_channelIndex.insert(m_lastChannelId, int(m_out->channels.size()));
            m_out->channels.append(QString::fromUtf8(id));
        }
        m_lastChannel = *it;
        return m_lastChannel;
    }

    quint32 title(QByteArrayView text) { return m_titles.intern(text); }

    // Index + 1 of a non-empty, trimmed category.
    quint32 category(const QString &text)
    {
        auto it = m_categoryIndex.constFind(text);
        if (it == m_categoryIndex.constEnd()) {
            it = m_categoryIndex.insert(text, quint32(m_out->categories.size()));
            m_out->categories.append(text);
        }
        return *it + 1;
    }

    // Index + 1 of a category given as decoded UTF-8 text; 0 when it is
    // empty once trimmed.
    quint32 category(QByteArrayView utf8)
    {
        const quint32 key = m_categoryKeys.intern(utf8);
        if (key < m_categoryResults.size())
            return m_categoryResults[key];
        const QString text = QString::fromUtf8(utf8).trimmed();
        const quint32 result = text.isEmpty() ? 0 : category(text);
        m_categoryResults.push_back(result);
        return result;
    }

    // Index + 1 of the icon named by a `src` value; 0 when it is no URL.
    quint32 icon(QByteArrayView src)
    {
        const quint32 key = m_iconKeys.intern(src);
        if (key < m_iconResults.size())
            return m_iconResults[key];
        quint32 result = 0;
        if (isPlainWebAddress(src)) {
            result = m_store->icons.add(src) + 1;
        } else {
            const QString text = QString::fromUtf8(src).trimmed();
            if (!text.isEmpty() && QUrl(text, QUrl::StrictMode).isValid())
                result = m_store->icons.add(text.toUtf8()) + 1;
        }
        m_iconResults.push_back(result);
        return result;
    }

    // An http(s) address made only of characters a URL may hold as they are,
    // so valid without parsing it (most icon addresses are).
    static bool isPlainWebAddress(QByteArrayView s)
    {
        qsizetype i = 0;
        if (s.startsWith("http://"))
            i = 7;
        else if (s.startsWith("https://"))
            i = 8;
        else
            return false;
        const qsizetype hostFrom = i;
        while (i < s.size() && ((s[i] >= 'a' && s[i] <= 'z') || (s[i] >= '0' && s[i] <= '9') || s[i] == '-' || s[i] == '.'))
            ++i;
        const QByteArrayView host = s.sliced(hostFrom, i - hostFrom);
        if (host.isEmpty() || host.startsWith('.') || host.startsWith('-') || host.endsWith('.') || host.contains("..")
            || i >= s.size() || s[i] != '/')
            return false;
        for (; i < s.size(); ++i) {
            const char c = s[i];
            const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-'
                || c == '.' || c == '_' || c == '~' || c == '/' || c == '=' || c == '&' || c == '?' || c == ','
                || c == '+' || c == ';' || c == ':' || c == '@';
            if (!plain)
                return false;
        }
        return true;
    }

    // Index of a description kept in memory, as offset and flagged length.
    std::pair<qint64, quint32> memoryDescription(QByteArrayView text)
    {
        const qint64 offset = m_store->descriptions.size();
        m_store->descriptions.append(text);
        return {offset, quint32(text.size()) | ProgramRecord::kInMemory};
    }

    void add(int channel, const ProgramRecord &record) { m_store->records.push_back({record, channel}); }

private:
    ChunkOutput *m_out;
    WorkerStore *m_store;
    Interner m_titles;
    Interner m_iconKeys;
    std::vector<quint32> &m_iconResults;
    Interner m_categoryKeys;
    std::vector<quint32> &m_categoryResults;
    QHash<QByteArray, int> m_channelIndex;
    QByteArray m_lastChannelId;
    int m_lastChannel = -1;
    QHash<QString, quint32> m_categoryIndex;
};

// Reads one slice of a UTF-8 document without the general XML reader.
// Returns false, leaving `out` to be cleared, whenever the slice holds
// anything but plain elements, attributes, text and references; the full
// reader then reads that slice and decides. `documentOffset` is where the
// slice starts in the document file, -1 when there is none (descriptions are
// then kept in memory).
bool readSliceFast(QByteArrayView slice, bool first, bool last, qint64 documentOffset,
                   const XMLTVParser::Limits &limits, const QTimeZone &zone, ChunkOutput *out);

} // namespace kalvane::xmltv
