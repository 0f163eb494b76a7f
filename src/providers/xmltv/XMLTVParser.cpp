#include "providers/xmltv/XMLTVParser.h"

#include "app/SettingsStore.h"

#include <QBuffer>
#include <QFile>
#include <QLoggingCategory>
#include <QMutex>
#include <QRandomGenerator>
#include <QSemaphore>
#include <QThreadPool>
#include <QUuid>
#include <QXmlStreamReader>
#include <algorithm>
#include <memory>
#include <vector>

Q_LOGGING_CATEGORY(lcXmltv, "kalvane.xmltv", QtWarningMsg)

namespace kalvane {

namespace {

constexpr qsizetype kBlockSize = qsizetype(1) << 20;
// A single top-level element larger than this is not a guide.
constexpr qsizetype kMaxElementBytes = qsizetype(64) << 20;
constexpr int kMaxOffsetSamples = 500;
constexpr qint64 kShortGapSeconds = 900;

const QString kKeyTimezone = QStringLiteral("epgTimezone");
const QString kKeyDetectedOffset = QStringLiteral("epgDetectedOffset");
const QString kKeyAutoDetected = QStringLiteral("epgOffsetAutoDetected");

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

int daysInMonth(int y, int m)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0))
        return 29;
    return days[m - 1];
}

bool readDigits(QStringView s, qsizetype from, qsizetype count, int *out)
{
    int v = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = s[i].unicode();
        if (c < u'0' || c > u'9')
            return false;
        v = v * 10 + (c - u'0');
    }
    *out = v;
    return true;
}

// "+HHMM" or "+HH:MM" in seconds east of UTC.
std::optional<int> readOffset(QStringView s)
{
    if (s.size() != 5 && s.size() != 6)
        return std::nullopt;
    const char16_t sign = s[0].unicode();
    if (sign != u'+' && sign != u'-')
        return std::nullopt;
    int h = 0;
    int m = 0;
    if (!readDigits(s, 1, 2, &h))
        return std::nullopt;
    const qsizetype minuteAt = s.size() == 6 ? 4 : 3;
    if (s.size() == 6 && s[3] != u':')
        return std::nullopt;
    if (!readDigits(s, minuteAt, 2, &m) || h > 23 || m > 59)
        return std::nullopt;
    const int seconds = h * 3600 + m * 60;
    return sign == u'-' ? -seconds : seconds;
}

QStringView attribute(const QXmlStreamAttributes &attrs, QStringView name)
{
    for (const QXmlStreamAttribute &a : attrs) {
        if (a.qualifiedName() == name)
            return a.value();
    }
    return QStringView();
}

bool isSpaceOrTab(QChar c) { return c == u' ' || c == u'\t'; }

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

    std::optional<qint64> read(QStringView text)
    {
        qsizetype b = 0;
        qsizetype e = text.size();
        while (b < e && isSpaceOrTab(text[b]))
            ++b;
        while (e > b && isSpaceOrTab(text[e - 1]))
            --e;
        text = text.mid(b, e - b);
        if (text.size() < 14)
            return std::nullopt;
        int y, mo, d, h, mi, s;
        if (!readDigits(text, 0, 4, &y) || !readDigits(text, 4, 2, &mo) || !readDigits(text, 6, 2, &d)
            || !readDigits(text, 8, 2, &h) || !readDigits(text, 10, 2, &mi) || !readDigits(text, 12, 2, &s))
            return std::nullopt;
        if (mo < 1 || mo > 12 || d < 1 || d > daysInMonth(y, mo) || h > 23 || mi > 59 || s > 59)
            return std::nullopt;
        const qint64 localSeconds = daysFromCivil(y, unsigned(mo), unsigned(d)) * 86400 + h * 3600 + mi * 60 + s;

        QStringView rest = text.mid(14);
        qsizetype spaces = 0;
        while (spaces < rest.size() && isSpaceOrTab(rest[spaces]))
            ++spaces;
        rest = rest.mid(spaces);
        if (!rest.isEmpty()) {
            if (m_samples && m_samples->size() < kMaxOffsetSamples)
                m_samples->append(rest.toString());
            if (const auto offset = readOffset(rest))
                return (localSeconds - *offset) * 1000;
        }
        return fromLocal(localSeconds, y, mo, d, h, mi, s);
    }

private:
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
};

// What one run of the reader over a document (or a slice of one) produced.
struct ChunkOutput
{
    QHash<QString, QList<EPGProgram>> programs;       // in document order
    QList<QPair<QString, QString>> channelNames;      // in document order
    QStringList offsetSamples;
    bool sawRoot = false;
    bool notXmltv = false;
    bool refused = false;
    bool xmlError = false;
    QString message;
};

enum class TextTarget { none, title, desc, category, displayName };

// Turns the token stream of a QXmlStreamReader into programmes and channel
// names. Knows nothing of threads or slices.
class ChunkReader
{
public:
    ChunkReader(const XMLTVParser::Limits &limits, const QTimeZone &zone, ChunkOutput *out)
        : m_limits(limits)
        , m_out(out)
        , m_time(zone, &out->offsetSamples)
        , m_rng(QRandomGenerator::system()->generate64())
    {
    }

    void run(QXmlStreamReader &r)
    {
        int depth = 0;
        while (!r.atEnd()) {
            switch (r.readNext()) {
            case QXmlStreamReader::DTD:
                // Entity declarations are how documents expand without bound or
                // pull in outside files; a guide never needs them.
                if (!r.entityDeclarations().isEmpty() || !r.notationDeclarations().isEmpty())
                    return refuse(QStringLiteral("entity declarations"));
                break;
            case QXmlStreamReader::StartElement:
                if (++depth > m_limits.maxDepth)
                    return refuse(QStringLiteral("elements nested too deep"));
                if (depth == 1) {
                    if (r.name() != u"tv") {
                        m_out->notXmltv = true;
                        m_out->message = QStringLiteral("root element is not tv");
                        return;
                    }
                    m_out->sawRoot = true;
                    break;
                }
                startElement(r);
                break;
            case QXmlStreamReader::EndElement:
                endElement(r.name());
                --depth;
                break;
            case QXmlStreamReader::Characters:
                if (r.text().size() > m_limits.maxTextLength)
                    return refuse(QStringLiteral("text too long"));
                if (m_target != TextTarget::none) {
                    if (m_text.size() + r.text().size() > m_limits.maxTextLength)
                        return refuse(QStringLiteral("text too long"));
                    m_text.append(r.text());
                }
                break;
            default:
                break;
            }
        }
        if (r.hasError()) {
            if (!m_out->sawRoot)
                m_out->notXmltv = true;
            else
                m_out->xmlError = true;
            m_out->message = r.errorString();
        } else if (!m_out->sawRoot) {
            m_out->notXmltv = true;
            m_out->message = QStringLiteral("no root element");
        }
    }

private:
    void refuse(const QString &why)
    {
        m_out->refused = true;
        m_out->message = why;
    }

    void startElement(QXmlStreamReader &r)
    {
        const QStringView name = r.name();
        m_target = TextTarget::none;
        if (name == u"programme") {
            const QXmlStreamAttributes attrs = r.attributes();
            m_inProgramme = true;
            m_channelId = internChannel(attribute(attrs, u"channel"));
            m_start = m_time.read(attribute(attrs, u"start"));
            m_end = m_time.read(attribute(attrs, u"stop"));
            m_title.clear();
            m_desc.clear();
            m_category.clear();
            m_icon.reset();
        } else if (name == u"channel") {
            m_inChannel = true;
            m_channelKey = attribute(r.attributes(), u"id").toString();
            m_displayName.clear();
        } else if (m_inProgramme && name == u"title") {
            beginText(TextTarget::title);
        } else if (m_inProgramme && name == u"desc") {
            beginText(TextTarget::desc);
        } else if (m_inProgramme && name == u"category") {
            beginText(TextTarget::category);
        } else if (m_inChannel && name == u"display-name") {
            beginText(TextTarget::displayName);
        } else if (m_inProgramme && name == u"icon") {
            const QXmlStreamAttributes attrs = r.attributes();
            const QStringView src = attribute(attrs, u"src");
            if (!src.isNull())
                m_icon = iconUrl(src);
        }
    }

    void beginText(TextTarget target)
    {
        m_target = target;
        m_text.resize(0);
    }

    // The element's text, trimmed once as a whole so blanks inside it (next
    // to an entity, say) survive.
    QString takeText() const { return QStringView(m_text).trimmed().toString(); }

    void endElement(QStringView name)
    {
        if (m_target != TextTarget::none) {
            const TextTarget target = m_target;
            m_target = TextTarget::none;
            switch (target) {
            case TextTarget::title:
                if (m_title.isEmpty())
                    m_title = intern(m_titles, takeText());
                break;
            case TextTarget::desc:
                if (m_desc.isEmpty())
                    m_desc = intern(m_descriptions, takeText());
                break;
            case TextTarget::category:
                if (const QString text = takeText(); !text.isEmpty())
                    m_category = internCategory(text);
                break;
            case TextTarget::displayName:
                if (m_displayName.isEmpty())
                    m_displayName = takeText();
                break;
            case TextTarget::none:
                break;
            }
            return;
        }
        if (name == u"programme" && m_inProgramme) {
            m_inProgramme = false;
            finishProgramme();
        } else if (name == u"channel" && m_inChannel) {
            m_inChannel = false;
            if (!m_displayName.isEmpty())
                m_out->channelNames.append({m_channelKey.isEmpty() ? m_displayName : m_channelKey, m_displayName});
        }
    }

    void finishProgramme()
    {
        if (!m_start || !m_end || m_title.isEmpty() || m_channelId.isEmpty())
            return;
        EPGProgram p;
        p.id = newUuid();
        p.channelId = m_channelId;
        p.title = std::move(m_title);
        p.description = std::move(m_desc);
        p.start = QDateTime::fromMSecsSinceEpoch(*m_start, Qt::UTC);
        p.end = QDateTime::fromMSecsSinceEpoch(*m_end, Qt::UTC);
        if (!m_category.isEmpty())
            p.category = m_category;
        p.icon = std::move(m_icon);
        m_title = QString();
        m_desc = QString();
        if (!m_currentList || m_currentListChannel != m_channelId) {
            m_currentList = &m_out->programs[m_channelId];
            m_currentListChannel = m_channelId;
        }
        m_currentList->append(std::move(p));
    }

    // Programmes come grouped by channel, so the last id is almost always the
    // next one; one shared string per channel keeps the text compact.
    QString internChannel(QStringView id)
    {
        if (id == m_channelId)
            return m_channelId;
        if (id.isEmpty())
            return QString();
        const QString key = id.toString();
        auto it = m_channelIds.constFind(key);
        if (it == m_channelIds.constEnd())
            it = m_channelIds.insert(key, key);
        m_currentList = nullptr;
        return *it;
    }

    // Titles and descriptions repeat (news, series, reruns): keep one copy
    // of each within a slice.
    static QString intern(QHash<QString, QString> &table, QString text)
    {
        if (text.isEmpty())
            return text;
        auto it = table.constFind(text);
        if (it != table.constEnd())
            return *it;
        if (table.size() >= 16384)
            table.clear();
        table.insert(text, text);
        return text;
    }

    QString internCategory(const QString &text)
    {
        auto it = m_categories.constFind(text);
        if (it != m_categories.constEnd())
            return *it;
        if (m_categories.size() < 4096)
            m_categories.insert(text, text);
        return text;
    }

    std::optional<QUrl> iconUrl(QStringView src)
    {
        const QString text = src.trimmed().toString();
        auto it = m_icons.constFind(text);
        if (it != m_icons.constEnd())
            return *it;
        std::optional<QUrl> url;
        QUrl parsed(text, QUrl::StrictMode);
        if (!text.isEmpty() && parsed.isValid())
            url = parsed;
        if (m_icons.size() > 4096)
            m_icons.clear();
        m_icons.insert(text, url);
        return url;
    }

    // A random (version 4) id without a system call per programme.
    QUuid newUuid()
    {
        const quint64 a = m_rng.generate64();
        const quint64 b = m_rng.generate64();
        const uint l = uint(a >> 32);
        const ushort w1 = ushort(a >> 16);
        const ushort w2 = ushort((a & 0x0fff) | 0x4000);
        return QUuid(l, w1, w2, uchar(((b >> 56) & 0x3f) | 0x80), uchar(b >> 48), uchar(b >> 40), uchar(b >> 32),
                     uchar(b >> 24), uchar(b >> 16), uchar(b >> 8), uchar(b));
    }

    XMLTVParser::Limits m_limits;
    ChunkOutput *m_out;
    TimeReader m_time;
    QRandomGenerator64 m_rng;

    TextTarget m_target = TextTarget::none;
    QString m_text;

    bool m_inProgramme = false;
    bool m_inChannel = false;
    QString m_channelId;
    QString m_channelKey;
    QString m_displayName;
    QString m_title;
    QString m_desc;
    QString m_category;
    std::optional<QUrl> m_icon;
    std::optional<qint64> m_start;
    std::optional<qint64> m_end;

    QHash<QString, QString> m_channelIds;
    QHash<QString, QString> m_categories;
    QHash<QString, QString> m_titles;
    QHash<QString, QString> m_descriptions;
    QHash<QString, std::optional<QUrl>> m_icons;
    QList<EPGProgram> *m_currentList = nullptr;
    QString m_currentListChannel;
};

// Stable sort by start, drop repeats of one start (the first in the document
// stays), then close short holes and cut overlaps.
void tidyChannel(QList<EPGProgram> &list)
{
    const auto byStart = [](const EPGProgram &a, const EPGProgram &b) { return a.start < b.start; };
    if (!std::is_sorted(list.cbegin(), list.cend(), byStart))
        std::stable_sort(list.begin(), list.end(), byStart);

    qsizetype kept = 0;
    qint64 lastStart = 0;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const qint64 start = list[i].start.toMSecsSinceEpoch();
        if (kept > 0 && start == lastStart)
            continue;
        if (kept != i)
            list[kept] = std::move(list[i]);
        ++kept;
        lastStart = start;
    }
    list.resize(kept);

    for (qsizetype i = 1; i < list.size(); ++i) {
        EPGProgram &prev = list[i - 1];
        const qint64 gap = (list[i].start.toMSecsSinceEpoch() - prev.end.toMSecsSinceEpoch()) / 1000;
        if (gap < 0 || (gap > 0 && gap < kShortGapSeconds))
            prev.end = list[i].start;
    }
}

bool isUtf8Name(QStringView encoding)
{
    return encoding.isEmpty() || encoding.compare(u"UTF-8", Qt::CaseInsensitive) == 0
        || encoding.compare(u"UTF8", Qt::CaseInsensitive) == 0;
}

// Where a slice of the body may end: just after the last top-level element
// close in `data`, or -1.
qsizetype lastCut(QByteArrayView data)
{
    static const QByteArray programmeEnd = QByteArrayLiteral("</programme>");
    static const QByteArray channelEnd = QByteArrayLiteral("</channel>");
    qsizetype cut = -1;
    const qsizetype p = data.lastIndexOf(programmeEnd);
    if (p >= 0)
        cut = p + programmeEnd.size();
    // Channels normally come first; look for one only after the last programme.
    const QByteArrayView tail = data.sliced(std::max<qsizetype>(cut, 0));
    const qsizetype c = tail.lastIndexOf(channelEnd);
    if (c >= 0)
        cut = std::max<qsizetype>(cut, 0) + c + channelEnd.size();
    return cut;
}

// A result with no guide in it, only why.
XMLTVParseResult failedResult(XMLTVParseResult::Status status, const QString &message)
{
    XMLTVParseResult result;
    result.status = status;
    result.message = message;
    return result;
}

} // namespace

qsizetype XMLTVParseResult::programmeCount() const
{
    qsizetype n = 0;
    for (const auto &list : programs)
        n += list.size();
    return n;
}

XMLTVParser::XMLTVParser(const QTimeZone &fallbackZone)
    : m_fallbackZone(fallbackZone.isValid() ? fallbackZone : QTimeZone::utc())
{
}

QTimeZone XMLTVParser::configuredTimeZone(const SettingsStore *settings)
{
    if (!settings)
        return QTimeZone::utc();
    const QString id = settings->stringValue(kKeyTimezone).value_or(QStringLiteral("UTC"));
    const QByteArray ianaId = id.toUtf8();
    if (id.isEmpty() || !QTimeZone::isTimeZoneIdAvailable(ianaId))
        return QTimeZone::utc();
    QTimeZone zone(ianaId);
    return zone.isValid() ? zone : QTimeZone::utc();
}

void XMLTVParser::storeDetectedOffset(SettingsStore *settings, const XMLTVParseResult &result)
{
    if (!settings || !result.detectedOffset)
        return;
    settings->setValue(kKeyDetectedOffset, *result.detectedOffset);
    settings->setValue(kKeyAutoDetected, true);
}

QTimeZone XMLTVParser::effectiveTimezone() const
{
    return m_detectedZone.value_or(m_fallbackZone);
}

std::optional<qint64> XMLTVParser::parseDate(QStringView text)
{
    QStringList samples;
    TimeReader reader(effectiveTimezone(), &samples);
    return reader.read(text);
}

std::optional<QTimeZone> XMLTVParser::timeZoneFromOffset(const QString &offset)
{
    if (offset.size() != 5)
        return std::nullopt;
    const bool negative = offset.startsWith(u'-');
    bool ok = false;
    int hours = offset.mid(1, 2).toInt(&ok);
    if (!ok)
        hours = 0;
    int minutes = offset.mid(3, 2).toInt(&ok);
    if (!ok)
        minutes = 0;
    const int seconds = (negative ? -1 : 1) * (hours * 3600 + minutes * 60);
    QTimeZone zone(seconds);
    if (!zone.isValid())
        return std::nullopt;
    return zone;
}

XMLTVParseResult XMLTVParser::parse(const QByteArray &document)
{
    QBuffer buffer;
    buffer.setData(document);
    buffer.open(QIODevice::ReadOnly);
    return parse(&buffer);
}

XMLTVParseResult XMLTVParser::parseFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failedResult(XMLTVParseResult::Status::unreadable, file.errorString());
    return parse(&file);
}

namespace {

// Puts the slices together in document order and finishes the result; with
// stoppedBy (the XML error reading ended at) the result is partial.
XMLTVParseResult assemble(std::vector<std::unique_ptr<ChunkOutput>> &outputs, std::optional<QTimeZone> *detectedZone,
                          int threads, const std::optional<QString> &stoppedBy)
{
    XMLTVParseResult result;
    result.status = XMLTVParseResult::Status::ok;
    if (stoppedBy) {
        result.status = XMLTVParseResult::Status::partial;
        result.message = *stoppedBy;
    }
    QStringList samples;
    QHash<QString, qsizetype> totals;
    for (const auto &out : outputs)
        for (auto it = out->programs.cbegin(); it != out->programs.cend(); ++it)
            totals[it.key()] += it.value().size();
    for (auto &out : outputs) {
        for (auto it = out->programs.begin(); it != out->programs.end(); ++it) {
            QList<EPGProgram> &dst = result.programs[it.key()];
            if (dst.isEmpty()) {
                if (totals.value(it.key()) == it.value().size()) {
                    dst = std::move(it.value());
                    continue;
                }
                dst.reserve(totals.value(it.key()));
            }
            for (EPGProgram &p : it.value())
                dst.append(std::move(p));
            it.value() = QList<EPGProgram>();
        }
        out->programs.clear();
        for (const auto &[key, name] : std::as_const(out->channelNames))
            result.channelNames.insert(key, name);
        for (const QString &s : std::as_const(out->offsetSamples)) {
            if (samples.size() >= kMaxOffsetSamples)
                break;
            samples.append(s);
        }
    }

    std::vector<QList<EPGProgram> *> lists;
    lists.reserve(size_t(result.programs.size()));
    for (auto &list : result.programs)
        lists.push_back(&list);
    if (threads > 1 && lists.size() > 64) {
        QThreadPool pool;
        pool.setMaxThreadCount(threads);
        const size_t per = (lists.size() + size_t(threads) - 1) / size_t(threads);
        for (size_t from = 0; from < lists.size(); from += per) {
            const size_t to = std::min(lists.size(), from + per);
            pool.start([&lists, from, to] {
                for (size_t i = from; i < to; ++i)
                    tidyChannel(*lists[i]);
            });
        }
        pool.waitForDone();
    } else {
        for (auto *list : lists)
            tidyChannel(*list);
    }

    if (!samples.isEmpty()) {
        QHash<QString, int> counts;
        QString best;
        int bestCount = 0;
        for (const QString &s : std::as_const(samples)) {
            const int c = ++counts[s];
            if (c > bestCount) {
                bestCount = c;
                best = s;
            }
        }
        result.offsetSamples = int(samples.size());
        if (const auto zone = XMLTVParser::timeZoneFromOffset(best)) {
            *detectedZone = zone;
            result.detectedOffset = best;
            result.offsetShare = double(bestCount) / double(samples.size());
        }
    }
    return result;
}

void readWhole(const QByteArray &data, const XMLTVParser::Limits &limits, const QTimeZone &zone, ChunkOutput *out)
{
    QXmlStreamReader reader(data);
    reader.setNamespaceProcessing(false);
    ChunkReader(limits, zone, out).run(reader);
}

} // namespace

XMLTVParseResult XMLTVParser::parseSequential(QIODevice *device)
{
    std::vector<std::unique_ptr<ChunkOutput>> outputs;
    outputs.push_back(std::make_unique<ChunkOutput>());
    QXmlStreamReader reader(device);
    reader.setNamespaceProcessing(false);
    ChunkReader(m_limits, m_fallbackZone, outputs.front().get()).run(reader);
    ChunkOutput &out = *outputs.front();
    const bool notXmltv = out.notXmltv;
    const bool refused = out.refused;
    const bool xmlError = out.xmlError;
    const QString message = out.message;
    m_detectedZone.reset();
    if (notXmltv || refused)
        return failedResult(refused ? XMLTVParseResult::Status::refused : XMLTVParseResult::Status::notXmltv, message);
    return assemble(outputs, &m_detectedZone, 1, xmlError ? std::optional<QString>(message) : std::nullopt);
}

XMLTVParseResult XMLTVParser::parse(QIODevice *device)
{
    m_detectedZone.reset();
    const qint64 origin = device->pos();

    QByteArray pending;
    qsizetype searched = 0; // bytes of `pending` known to hold no cut
    bool eof = false;
    // The next slice: whole top-level elements, or everything that is left.
    const auto nextSlice = [&](QByteArray *slice, bool *last, bool *oversized) {
        *oversized = false;
        while (true) {
            if (!eof) {
                const QByteArray more = device->read(kBlockSize);
                if (more.isEmpty())
                    eof = true;
                else
                    pending.append(more);
            }
            if (eof) {
                *slice = std::move(pending);
                pending = QByteArray();
                *last = true;
                return;
            }
            if (pending.size() >= kBlockSize) {
                const qsizetype from = std::max<qsizetype>(0, searched - 16);
                const qsizetype found = lastCut(QByteArrayView(pending).sliced(from));
                if (found > 0) {
                    const qsizetype cut = from + found;
                    *slice = pending.left(cut);
                    pending.remove(0, cut);
                    searched = 0;
                    *last = false;
                    return;
                }
                searched = pending.size();
                if (pending.size() > kMaxElementBytes) {
                    *oversized = true;
                    return;
                }
            }
        }
    };

    QByteArray first;
    bool firstIsLast = false;
    bool oversized = false;
    nextSlice(&first, &firstIsLast, &oversized);
    if (oversized)
        return failedResult(XMLTVParseResult::Status::refused, QStringLiteral("element too large"));

    // Slices after the first are read as their own small documents, which
    // only works for the common UTF-8 encoding; anything else is read in one
    // pass.
    {
        QXmlStreamReader probe(first.left(64 * 1024));
        while (!probe.atEnd() && probe.readNext() != QXmlStreamReader::StartElement) {
        }
        const bool utf8 = !first.startsWith("\xFF\xFE") && !first.startsWith("\xFE\xFF")
            && isUtf8Name(probe.documentEncoding());
        if (!utf8 && !firstIsLast) {
            if (device->seek(origin))
                return parseSequential(device);
        }
        if (probe.tokenType() == QXmlStreamReader::StartElement && probe.name() != u"tv")
            return failedResult(XMLTVParseResult::Status::notXmltv, QStringLiteral("root element is not tv"));
    }

    const int threads = std::max(1, m_threads);
    std::vector<std::unique_ptr<ChunkOutput>> outputs;
    std::vector<char> lastFlags;
    QThreadPool pool;
    pool.setMaxThreadCount(threads);
    QSemaphore inFlight(threads + 1);
    const Limits limits = m_limits;
    const QByteArray zoneId = m_fallbackZone.id();
    const QTimeZone fallback = m_fallbackZone;

    const auto dispatch = [&](QByteArray slice, bool isFirst, bool isLast) {
        outputs.push_back(std::make_unique<ChunkOutput>());
        lastFlags.push_back(isLast);
        ChunkOutput *out = outputs.back().get();
        QByteArray data = isFirst ? std::move(slice) : QByteArrayLiteral("<tv>") + slice;
        if (!isLast)
            data += QByteArrayLiteral("</tv>");
        if (threads == 1) {
            readWhole(data, limits, fallback, out);
            return;
        }
        inFlight.acquire();
        pool.start([data = std::move(data), limits, zoneId, out, &inFlight] {
            // A zone per thread: conversions cache state inside it.
            const QTimeZone zone = zoneId == "UTC" ? QTimeZone::utc() : QTimeZone(zoneId);
            readWhole(data, limits, zone, out);
            inFlight.release();
        });
    };

    dispatch(std::move(first), true, firstIsLast);
    bool last = firstIsLast;
    while (!last) {
        QByteArray slice;
        nextSlice(&slice, &last, &oversized);
        if (oversized)
            break;
        dispatch(std::move(slice), false, last);
    }
    pool.waitForDone();

    if (oversized)
        return failedResult(XMLTVParseResult::Status::refused, QStringLiteral("element too large"));

    // Look at the slices in order: the first decides whether this is a guide;
    // an error in a middle slice means a cut fell somewhere odd, so the whole
    // document is read again in one pass.
    qsizetype used = qsizetype(outputs.size());
    std::optional<QString> stoppedBy;
    for (size_t i = 0; i < outputs.size(); ++i) {
        const ChunkOutput &out = *outputs[i];
        if (out.refused)
            return failedResult(XMLTVParseResult::Status::refused, out.message);
        if (i == 0 && out.notXmltv)
            return failedResult(XMLTVParseResult::Status::notXmltv, out.message);
        if (out.xmlError || out.notXmltv) {
            if (!lastFlags[i] && device->seek(origin)) {
                qCDebug(lcXmltv) << "🔄 XMLTV slice" << i << "failed, reading in one pass:" << out.message;
                outputs.clear();
                return parseSequential(device);
            }
            stoppedBy = out.message;
            used = qsizetype(i) + 1;
            break;
        }
    }
    outputs.resize(size_t(used));
    return assemble(outputs, &m_detectedZone, threads, stoppedBy);
}

} // namespace kalvane
