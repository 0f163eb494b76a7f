/*
 * Reads an XMLTV guide from a device, file or byte array into one compact programme table. parse()
 * cuts the document just after top-level closing tags, and worker threads read the slices into
 * stores that are reused from slice to slice, with each ChunkOutput marking which records of a
 * store are its own. A slice goes through readSliceFast first and, if that fails, through
 * ChunkReader on top of QXmlStreamReader. assemble() merges the slices in document order,
 * whichever thread finished first, and has tidyChannel() sort and repair each channel.
 * parseSequential() is the one-pass route for documents that cannot be cut, and parse() switches
 * to it only after rewinding the device.
 */
#include "providers/xmltv/XMLTVParser.h"

#include "app/SettingsStore.h"
#include "providers/xmltv/XMLTVReading.h"

#include <QBuffer>
#include <QFile>
#include <QLoggingCategory>
#include <QMutex>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSemaphore>
#include <QThreadPool>
#include <QUuid>
#include <QXmlStreamReader>
#include <cstring>
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

Q_LOGGING_CATEGORY(lcXmltv, "kalvane.xmltv", QtWarningMsg)

namespace kalvane {

using namespace xmltv;

namespace {

// Size of one device read, 1 MiB, and also the least that parse() gathers before it searches for a
// cut.
constexpr qsizetype kBlockSize = qsizetype(1) << 20;
// A single top-level element larger than this is not a guide.
constexpr qsizetype kMaxElementBytes = qsizetype(64) << 20;
constexpr qint64 kShortGapSeconds = 900;

const QString kKeyTimezone = QStringLiteral("epgTimezone");
const QString kKeyDetectedOffset = QStringLiteral("epgDetectedOffset");
const QString kKeyAutoDetected = QStringLiteral("epgOffsetAutoDetected");

// The returned view points into attrs, so the caller must keep the attributes alive while using
// it. A missing attribute gives a null view, while one present but empty gives an empty view; the
// icon branch of startElement() relies on isNull() to tell that src was there.
QStringView attribute(const QXmlStreamAttributes &attrs, QStringView name)
{
    for (const QXmlStreamAttribute &a : attrs) {
        if (a.qualifiedName() == name)
            return a.value();
    }
    return QStringView();
}

// Which field the characters being read belong to; with none, character data is passed over.
enum class TextTarget { none, title, desc, category, displayName };

// Turns the token stream of a QXmlStreamReader into programmes and channel
// names. Knows nothing of threads or slices.
class ChunkReader
{
public:
    ChunkReader(const XMLTVParser::Limits &limits, const QTimeZone &zone, ChunkOutput *out)
        : m_limits(limits)
        , m_out(out)
        , m_writer(out)
        , m_time(zone, &out->offsetSamples)
    {
    }

    // Reads to the end of the input or to the first refusal, and reports through the flags of the
    // ChunkOutput: refused for a broken limit, notXmltv for a wrong or absent root, xmlError for a
    // fault after the root. Programmes finished before an error are already with the writer, which
    // is what lets parse() return a partial guide.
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
                // The root counts as depth 1, so programme and channel elements normally sit at
                // depth 2 and their fields at depth 3.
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
                // Two checks are needed: this one bounds a single run of characters, even outside
                // a wanted field, and the next bounds the sum, since one field's text can arrive
                // in several tokens, for example around a CDATA section.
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
        // An error before the root means the input is no guide at all. After the root it counts as
        // damage to a guide, which parse() may answer with a second read or a partial result.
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
        // A start tag ends any text collection in progress. A child element inside a title
        // therefore leaves the target at none, and the title's own end tag then stores nothing.
        m_target = TextTarget::none;
        if (name == u"programme") {
            const QXmlStreamAttributes attrs = r.attributes();
            m_inProgramme = true;
            // The attributes are copied into a local first because the views taken from them below
            // must stay valid until the last one is read.
            m_channel = m_writer.channel(attribute(attrs, u"channel").toUtf8());
            m_start = m_time.read(attribute(attrs, u"start"));
            const QStringView stop = attribute(attrs, u"stop");
            // A blank stop becomes kOpenEnd, which tidyChannel() later replaces with the next
            // programme's start. A stop that has text but cannot be read gives no value instead,
            // and finishProgramme() then drops the programme.
            m_end = isBlankValue(stop) ? std::optional<qint64>(kOpenEnd) : m_time.read(stop);
            // The fields are reset here, not just when a programme is finished, because
            // finishProgramme() can return early and leave old text behind.
            m_title.clear();
            m_desc.clear();
            m_category.clear();
            // Zero stands for no icon, which is why assemble() shifts only icon numbers other than
            // zero.
            m_icon = 0;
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
            // An icon counts only inside a programme, so a channel's logo is ignored. If a
            // programme has several icons with a src, the last one is kept.
            const QXmlStreamAttributes attrs = r.attributes();
            const QStringView src = attribute(attrs, u"src");
            if (!src.isNull())
                m_icon = m_writer.icon(src.toUtf8());
        }
    }

    void beginText(TextTarget target)
    {
        m_target = target;
        // Emptying by resize keeps the allocated buffer, so the many short texts of a guide share
        // one allocation; takeText() copies the text out.
        m_text.resize(0);
    }

    // The element's text, trimmed once as a whole so blanks inside it (next
    // to an entity, say) survive.
    QString takeText() const { return QStringView(m_text).trimmed().toString(); }

    // Handles the end of a text field first and returns, so the programme and channel checks below
    // run only for tags that do not close a field being collected. The root's end tag matches
    // neither check and has no effect.
    void endElement(QStringView name)
    {
        if (m_target != TextTarget::none) {
            const TextTarget target = m_target;
            m_target = TextTarget::none;
            switch (target) {
            case TextTarget::title:
                // The first title that is not blank wins, as with desc and display-name, so a
                // guide that lists several languages keeps the one it puts first.
                if (m_title.isEmpty())
                    m_title = takeText();
                break;
            case TextTarget::desc:
                if (m_desc.isEmpty())
                    m_desc = takeText();
                break;
            case TextTarget::category:
                // Category works the other way round: each later one that is not blank replaces
                // the one before. With "Movie" followed by "Drama", the programme ends up under
                // "Drama".
                if (const QString text = takeText(); !text.isEmpty())
                    m_category = text;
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
            // A channel without an id is keyed by its display name, and one without a display name
            // adds no entry.
            if (!m_displayName.isEmpty())
                m_out->channelNames.append({m_channelKey.isEmpty() ? m_displayName : m_channelKey, m_displayName});
        }
    }

    // Turns the collected fields into a record. It needs a readable start, a stop that is readable
    // or open, a title that is not blank and a valid channel; if one is lacking, the programme is
    // skipped without an error and reading goes on.
    void finishProgramme()
    {
        if (!m_start || !m_end || m_title.isEmpty() || m_channel < 0)
            return;
        ProgramRecord r;
        r.start = *m_start;
        r.end = *m_end;
        r.title = m_writer.title(m_title.toUtf8());
        // The XML reader hands out decoded text with no usable position in the source bytes, so
        // descriptions from this path are stored in memory and not as offsets into the document.
        if (!m_desc.isEmpty())
            std::tie(r.descOffset, r.descLength) = m_writer.memoryDescription(m_desc.toUtf8());
        if (!m_category.isEmpty())
            r.category = m_writer.category(m_category);
        r.icon = m_icon;
        m_writer.add(m_channel, r);
        m_title = QString();
        m_desc = QString();
    }

    XMLTVParser::Limits m_limits;
    ChunkOutput *m_out;
    ChunkWriter m_writer;
    TimeReader m_time;

    TextTarget m_target = TextTarget::none;
    // Text gathered so far for m_target; it has meaning only between beginText() and the matching
    // end tag.
    QString m_text;

    bool m_inProgramme = false;
    bool m_inChannel = false;
    // Index of the channel within this slice, as given by the writer; assemble() maps it to the
    // channel's index in the whole guide.
    int m_channel = -1;
    QString m_channelKey;
    QString m_displayName;
    QString m_title;
    QString m_desc;
    QString m_category;
    quint32 m_icon = 0;
    // Empty when the attribute could not be read, which is different from an open end, held in
    // m_end as kOpenEnd.
    std::optional<qint64> m_start;
    std::optional<qint64> m_end;

};

// Stable sort by start, drop repeats of one start (the first in the document
// stays), then close short holes and cut overlaps. Returns how many stay.
qsizetype tidyChannel(ProgramRecord *first, qsizetype count, bool *ordered)
{
    // The sort must be stable, because the step below keeps the first of several equal starts and
    // that has to be the first one in the document. Guides are often sorted already, and then the
    // check saves the sort.
    ProgramRecord *const last = first + count;
    const auto byStart = [](const ProgramRecord &a, const ProgramRecord &b) { return a.start < b.start; };
    if (!std::is_sorted(first, last, byStart))
        std::stable_sort(first, last, byStart);

    qsizetype kept = 0;
    // Compacts in place: kept is the next free slot and never passes i, so no unread record is
    // overwritten. Starts of 8:00, 8:00 and 9:00 leave two records, the earlier 8:00 one and the
    // 9:00 one.
    for (qsizetype i = 0; i < count; ++i) {
        if (kept > 0 && first[i].start == first[kept - 1].start)
            continue;
        if (kept != i)
            first[kept] = first[i];
        ++kept;
    }

    // A programme without a stop runs until the next one starts; the last
    // one of the channel has nothing to end it and goes.
    qsizetype closed = 0;
    // This runs after the repeats are gone, so the next record has a later start and an open
    // programme never gets zero length. Records are read at i and written at closed, which is
    // never ahead of i, so first[i + 1] is still untouched.
    for (qsizetype i = 0; i < kept; ++i) {
        if (first[i].end == kOpenEnd) {
            if (i + 1 == kept)
                continue;
            first[i].end = first[i + 1].start;
        }
        if (closed != i)
            first[closed] = first[i];
        ++closed;
    }
    kept = closed;

    *ordered = true;
    // Times are in milliseconds, the gap in seconds. If a programme ends at 10:00 and the next
    // starts at 10:10, the gap of 600 is under 900 and the end moves to 10:10; a gap of 900 or
    // more stays as a real hole. An overlap has a negative gap and is cut back to the next start.
    for (qsizetype i = 1; i < kept; ++i) {
        ProgramRecord &prev = first[i - 1];
        const qint64 gap = (first[i].start - prev.end) / 1000;
        if (gap < 0 || (gap > 0 && gap < kShortGapSeconds))
            prev.end = first[i].start;
        // ordered tells whether the ends never decrease from one programme to the next. The end of
        // prev is final only at this point, so the pair ending in prev is compared now, and the
        // last pair has to wait until after the loop.
        if (i >= 2 && first[i - 2].end > prev.end)
            *ordered = false;
    }
    if (kept >= 2 && first[kept - 2].end > first[kept - 1].end)
        *ordered = false;
    return kept;
}

bool isUtf8Name(QStringView encoding)
{
    // No declared encoding means UTF-8, the XML default when there is no byte order mark; parse()
    // tests for the UTF-16 marks itself.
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
    // The cut is relative to the start of data. With </programme> found at 100 the cut is 112, and
    // a </channel> found 20 bytes into the tail moves it to 112 + 20 + 10 = 142.
    if (p >= 0)
        cut = p + programmeEnd.size();
    // Channels normally come first; look for one only after the last programme.
    const QByteArrayView tail = data.sliced(std::max<qsizetype>(cut, 0));
    const qsizetype c = tail.lastIndexOf(channelEnd);
    if (c >= 0)
        cut = std::max<qsizetype>(cut, 0) + c + channelEnd.size();
    return cut;
}

// The XML reader checks a tag's attributes pair by pair, so a tag with tens of
// thousands of them takes minutes. Real guides have tags of a few hundred
// bytes: anything past this bound is refused before the reader sees it.
constexpr qsizetype kMaxStartTagBytes = qsizetype(64) << 10;

// Follows the bytes of a document block by block and tells whether some tag
// (from "<" to the next ">") runs past the bound.
class TagLengthGuard
{
public:
    // Returns false once a tag has run past the bound, and goes on doing so for later blocks.
    // m_inTag and m_length carry over between calls, so a tag spread over two blocks is measured
    // whole; the blocks must therefore come in order, without gaps or repeats.
    bool feed(QByteArrayView block)
    {
        const char *p = block.data();
        const char *end = p + block.size();
        while (p < end) {
            if (m_inTag) {
                const char *close = static_cast<const char *>(std::memchr(p, '>', size_t(end - p)));
                // Without a closing ">" the rest of the block counts towards the tag, so an
                // endless tag is noticed while it is being read and not only at its end.
                const qsizetype run = (close ? close : end) - p;
                m_length += run;
                if (m_length > kMaxStartTagBytes)
                    m_exceeded = true;
                if (!close)
                    break;
                m_inTag = false;
                p = close + 1;
            } else {
                const char *open = static_cast<const char *>(std::memchr(p, '<', size_t(end - p)));
                if (!open)
                    break;
                m_inTag = true;
                m_length = 0;
                p = open + 1;
            }
        }
        return !m_exceeded;
    }
    bool exceeded() const { return m_exceeded; }

private:
    bool m_inTag = false;
    bool m_exceeded = false;
    qsizetype m_length = 0;
};

const QString kTagTooLong = QStringLiteral("tag too long");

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
    return programs.programmeCount();
}

XMLTVParser::XMLTVParser(const QTimeZone &fallbackZone)
    : m_fallbackZone(fallbackZone.isValid() ? fallbackZone : QTimeZone::utc())
{
}

// An unset, empty, unknown or unusable setting ends up as UTC, so the caller gets a valid zone in
// each case.
QTimeZone XMLTVParser::configuredTimeZone(const SettingsStore *settings)
{
    if (!settings)
        return QTimeZone::utc();
    const QString id = settings->stringValue(kKeyTimezone).value_or(QStringLiteral("UTC"));
    // "local" is the settings screen's choice for this computer's zone.
    if (id == QLatin1String("local")) {
        const QTimeZone system = QTimeZone::systemTimeZone();
        return system.isValid() ? system : QTimeZone::utc();
    }
    const QByteArray ianaId = id.toUtf8();
    if (id.isEmpty() || !QTimeZone::isTimeZoneIdAvailable(ianaId))
        return QTimeZone::utc();
    QTimeZone zone(ianaId);
    return zone.isValid() ? zone : QTimeZone::utc();
}

// Without a detected offset nothing is written, so a value stored from an earlier guide stays in
// the settings.
void XMLTVParser::storeDetectedOffset(SettingsStore *settings, const XMLTVParseResult &result)
{
    if (!settings || !result.detectedOffset)
        return;
    settings->setValue(kKeyDetectedOffset, *result.detectedOffset);
    settings->setValue(kKeyAutoDetected, true);
}

// The zone detected by the last parse comes before the fallback zone. parse() and
// parseSequential() clear it when they run, so a guide with no usable offset does not inherit one
// from the guide before it.
QTimeZone XMLTVParser::effectiveTimezone() const
{
    return m_detectedZone.value_or(m_fallbackZone);
}

std::optional<qint64> XMLTVParser::parseDate(QStringView text)
{
    // The reader needs a place to put offset samples; here they are thrown away, so parsing a
    // single date does not affect detection.
    QStringList samples;
    TimeReader reader(effectiveTimezone(), &samples);
    return reader.read(text);
}

// Expects a sign and four digits: "-0330" gives -(3 * 3600 + 30 * 60) = -12600 seconds. Another
// length, or an offset outside the range QTimeZone accepts, gives no zone, and a pair that is not
// a number counts as 0.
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

// A buffer is not a QFileDevice, so a guide parsed this way has no document behind it to read
// descriptions from later.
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
// stoppedBy (the XML error reading ended at) the result is partial. Each
// programme is copied once, from its slice into its channel's place.
XMLTVParseResult assemble(std::vector<std::unique_ptr<ChunkOutput>> &outputs,
                          std::vector<std::unique_ptr<WorkerStore>> &stores, std::optional<QTimeZone> *detectedZone,
                          int threads, const std::optional<QString> &stoppedBy,
                          const std::shared_ptr<GuideDocument> &document)
{
    XMLTVParseResult result;
    result.status = XMLTVParseResult::Status::ok;
    if (stoppedBy) {
        result.status = XMLTVParseResult::Status::partial;
        result.message = *stoppedBy;
    }
    auto data = std::make_shared<ProgramTable::Data>();
    data->idSeed = QRandomGenerator::system()->generate64();

    // Global channel of each slice's local channels, and the programmes per channel.
    std::vector<std::vector<int>> channelOf(outputs.size());
    std::vector<qsizetype> counts;
    qsizetype titleBytes = 0;
    qsizetype titleCount = 0;
    qsizetype iconBytes = 0;
    qsizetype iconCount = 0;
    qsizetype memoryBytes = 0;
    bool inDocument = false;
    // First pass: give every channel one index for the whole guide, in order of first appearance,
    // and count its records. Slices number their channels separately, so the same channel may be 0
    // in one slice and 5 in another.
    for (size_t o = 0; o < outputs.size(); ++o) {
        const ChunkOutput &out = *outputs[o];
        for (const QString &id : out.channels) {
            auto it = data->byId.constFind(id);
            if (it == data->byId.constEnd()) {
                it = data->byId.insert(id, int(data->channels.size()));
                data->channels.push_back({id, 0, 0, true});
                counts.push_back(0);
            }
            channelOf[o].push_back(*it);
        }
        for (size_t i = out.recordsFrom; i < out.recordsTo; ++i)
            ++counts[size_t(channelOf[o][size_t(out.store->records[i].channel)])];
        inDocument = inDocument || out.descriptionsInDocument;
    }
    for (const auto &store : stores) {
        titleBytes += qsizetype(store->titles.bytes.size());
        titleCount += store->titles.count();
        iconBytes += qsizetype(store->icons.bytes.size());
        iconCount += store->icons.count();
        memoryBytes += store->descriptions.size();
    }
    qsizetype total = 0;
    std::vector<qsizetype> cursor(counts.size());
    // Running totals give each channel one unbroken block of the table. With 5 records for the
    // first channel and 4 for the second, the blocks start at 0 and 5 and the total is 9.
    for (size_t c = 0; c < counts.size(); ++c) {
        data->channels[c].first = total;
        cursor[c] = total;
        total += counts[c];
    }
    data->records.resize(size_t(total));
    data->titles.bytes.reserve(size_t(titleBytes));
    data->titles.ends.reserve(size_t(titleCount));
    data->icons.bytes.reserve(size_t(iconBytes));
    data->icons.ends.reserve(size_t(iconCount));
    data->descriptions.reserve(memoryBytes);
    // The table holds on to the document only if some slice left descriptions in it; otherwise
    // there is no reason to keep the file open.
    if (inDocument)
        data->document = document;

    // Each store's texts go end to end; its indexes shift by where they start.
    struct Bases
    {
        quint32 title = 0;
        quint32 icon = 0;
        qint64 memory = 0;
    };
    std::vector<Bases> bases(stores.size());
    for (const auto &store : stores) {
        // Keyed by the store's index, since the records reach their store through ChunkOutput and
        // need the base that belongs to it.
        Bases &b = bases[size_t(store->index)];
        b.title = quint32(data->titles.count());
        const quint32 titleByteBase = quint32(data->titles.bytes.size());
        data->titles.bytes.insert(data->titles.bytes.end(), store->titles.bytes.begin(), store->titles.bytes.end());
        // The ends are byte positions within one arena, so they shift by the bytes already merged,
        // while the record's title number shifts by the count of titles already merged.
        for (const quint32 end : store->titles.ends)
            data->titles.ends.push_back(end + titleByteBase);
        // Each store's text is freed as soon as it is copied, so the two full sets do not sit in
        // memory together.
        store->titles = TextArena();
        b.icon = quint32(data->icons.count());
        const quint32 iconByteBase = quint32(data->icons.bytes.size());
        data->icons.bytes.insert(data->icons.bytes.end(), store->icons.bytes.begin(), store->icons.bytes.end());
        for (const quint32 end : store->icons.ends)
            data->icons.ends.push_back(end + iconByteBase);
        store->icons = TextArena();
        b.memory = data->descriptions.size();
        data->descriptions.append(store->descriptions);
        store->descriptions = QByteArray();
    }

    // Where each slice's programmes of each channel go, in document order, so
    // the slices can be copied in parallel.
    std::vector<std::vector<qsizetype>> placeOf(outputs.size());
    std::vector<std::vector<quint32>> categoryOf(outputs.size());
    QHash<QString, quint32> categoryIndex;
    for (size_t o = 0; o < outputs.size(); ++o) {
        const ChunkOutput &out = *outputs[o];
        std::vector<qsizetype> &place = placeOf[o];
        place.resize(channelOf[o].size());
        std::vector<qsizetype> local(channelOf[o].size(), 0);
        for (size_t i = out.recordsFrom; i < out.recordsTo; ++i)
            ++local[size_t(out.store->records[i].channel)];
        // Reserves for this slice the next free places in each channel. If slice 0 has 3 records
        // of a channel whose block starts at 0 and slice 1 has 2, they begin at 0 and 3. Document
        // order is kept, which the "first one stays" rule of tidyChannel() depends on.
        for (size_t c = 0; c < local.size(); ++c) {
            place[c] = cursor[size_t(channelOf[o][c])];
            cursor[size_t(channelOf[o][c])] += local[c];
        }
        for (const QString &category : out.categories) {
            auto it = categoryIndex.constFind(category);
            if (it == categoryIndex.constEnd()) {
                it = categoryIndex.insert(category, quint32(data->categories.size()));
                data->categories.append(category);
            }
            // Stored as index plus one, because category 0 in a record means it has none.
            categoryOf[o].push_back(*it + 1);
        }
    }
    // Can run on several threads without a lock: the table already has its full size, each slice
    // writes only to the places reserved for it, and the bases and category maps are only read.
    const auto copyRange = [&](size_t from, size_t to) {
        for (size_t o = from; o < to; ++o) {
            const ChunkOutput &out = *outputs[o];
            const Bases &base = bases[size_t(out.store->index)];
            std::vector<qsizetype> &place = placeOf[o];
            for (size_t i = out.recordsFrom; i < out.recordsTo; ++i) {
                const ChunkRecord &c = out.store->records[i];
                ProgramRecord r = c.record;
                r.title += base.title;
                if (r.icon)
                    r.icon += base.icon;
                // Zero is left alone; a local category of 2 looks up entry 1, which already holds
                // the guide-wide number plus one.
                if (r.category)
                    r.category = categoryOf[o][r.category - 1];
                // Only descriptions held in memory move with their store. The others hold
                // positions in the document, which merging does not change.
                if (r.descLength & ProgramRecord::kInMemory)
                    r.descOffset += base.memory;
                data->records[size_t(place[size_t(c.channel)]++)] = r;
            }
        }
    };
    if (threads > 1 && outputs.size() > 8) {
        QThreadPool pool;
        pool.setMaxThreadCount(threads);
        // Rounded up so the ranges cover every slice: 10 slices on 4 threads give 3 per task, as
        // 0-3, 3-6, 6-9 and 9-10.
        const size_t per = (outputs.size() + size_t(threads) - 1) / size_t(threads);
        for (size_t from = 0; from < outputs.size(); from += per) {
            const size_t to = std::min(outputs.size(), from + per);
            pool.start([&copyRange, from, to] { copyRange(from, to); });
        }
        pool.waitForDone();
    } else {
        copyRange(0, outputs.size());
    }

    QStringList samples;
    for (size_t o = 0; o < outputs.size(); ++o) {
        const ChunkOutput &out = *outputs[o];
        for (const auto &[key, name] : std::as_const(out.channelNames))
            result.channelNames.insert(key, name);
        for (const QString &s : std::as_const(out.offsetSamples)) {
            if (samples.size() >= kMaxOffsetSamples)
                break;
            samples.append(s);
        }
    }

    // The records have been copied, so the stores can go before the sorting starts. From here on
    // the store pointers in outputs dangle and must not be followed.
    stores.clear();

    // Sort and tidy each channel, then close the gaps dropped repeats left.
    std::vector<qsizetype> kept(data->channels.size());
    // Each channel owns its own block of records and its own entry in kept, so channels can be
    // tidied in parallel.
    const auto tidyRange = [&data, &counts, &kept](size_t from, size_t to) {
        for (size_t c = from; c < to; ++c) {
            ProgramTable::Channel &ch = data->channels[c];
            kept[c] = tidyChannel(data->records.data() + ch.first, counts[c], &ch.ordered);
        }
    };
    const size_t channelTotal = data->channels.size();
    if (threads > 1 && channelTotal > 64) {
        QThreadPool pool;
        pool.setMaxThreadCount(threads);
        const size_t per = (channelTotal + size_t(threads) - 1) / size_t(threads);
        for (size_t from = 0; from < channelTotal; from += per) {
            const size_t to = std::min(channelTotal, from + per);
            pool.start([&tidyRange, from, to] { tidyRange(from, to); });
        }
        pool.waitForDone();
    } else {
        tidyRange(0, channelTotal);
    }
    // A channel all of whose programmes were dropped is no guide channel:
    // lookups and listings would take it for one with data.
    qsizetype write = 0;
    std::vector<ProgramTable::Channel> channels;
    channels.reserve(channelTotal);
    // Dropping channels changes the position of those after them, so the index is rebuilt from the
    // new positions.
    data->byId.clear();
    for (size_t c = 0; c < channelTotal; ++c) {
        ProgramTable::Channel &ch = data->channels[c];
        if (kept[c] == 0)
            continue;
        // Blocks only ever move towards the front, in channel order, so a block never lands on one
        // still to be moved. Source and target may overlap, which memmove allows and memcpy does
        // not.
        if (write != ch.first)
            std::memmove(data->records.data() + write, data->records.data() + ch.first,
                         size_t(kept[c]) * sizeof(ProgramRecord));
        ch.first = write;
        ch.count = kept[c];
        write += kept[c];
        data->byId.insert(ch.id, int(channels.size()));
        channels.push_back(std::move(ch));
    }
    data->channels = std::move(channels);
    data->records.resize(size_t(write));
    // Shrinking means copying the table, so it is done only when more than about a sixteenth was
    // dropped: a table of 1600 records is shrunk when fewer than 1500 remain.
    if (write < total - total / 16)
        data->records.shrink_to_fit();

    if (!samples.isEmpty()) {
        QHash<QString, int> counts;
        QString best;
        int bestCount = 0;
        for (const QString &s : std::as_const(samples)) {
            const int c = ++counts[s];
            // The most frequent offset wins, and on a tie the one that reached the count first,
            // because only a higher count replaces it. If 45 of 50 samples agree, offsetShare is
            // 0.9.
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
    result.programs = ProgramTable(std::move(data));
    return result;
}

void readWhole(const QByteArray &data, const XMLTVParser::Limits &limits, const QTimeZone &zone, ChunkOutput *out)
{
    QXmlStreamReader reader(data);
    // Slices after the first lose the real root tag and any namespace declared on it. With
    // namespace processing on, a prefix used in such a slice would then be an undeclared one and
    // an error.
    reader.setNamespaceProcessing(false);
    ChunkReader(limits, zone, out).run(reader);
}

} // namespace

XMLTVParseResult XMLTVParser::parseSequential(QIODevice *device)
{
    // This path reads the device itself; look at its tags first.
    if (!device->isSequential()) {
        const qint64 origin = device->pos();
        TagLengthGuard guard;
        while (true) {
            const QByteArray block = device->read(kBlockSize);
            if (block.isEmpty() || !guard.feed(block))
                break;
        }
        if (guard.exceeded())
            return failedResult(XMLTVParseResult::Status::refused, kTagTooLong);
        device->seek(origin);
    }
    std::vector<std::unique_ptr<WorkerStore>> stores;
    stores.push_back(std::make_unique<WorkerStore>());
    std::vector<std::unique_ptr<ChunkOutput>> outputs;
    outputs.push_back(std::make_unique<ChunkOutput>());
    outputs.front()->store = stores.front().get();
    QXmlStreamReader reader(device);
    reader.setNamespaceProcessing(false);
    ChunkReader(m_limits, m_fallbackZone, outputs.front().get()).run(reader);
    ChunkOutput &out = *outputs.front();
    // The single output covers the whole store, so its range is closed by hand here; in parse() a
    // scope guard does this for each slice.
    out.recordsTo = out.store->records.size();
    const bool notXmltv = out.notXmltv;
    const bool refused = out.refused;
    const bool xmlError = out.xmlError;
    const QString message = out.message;
    m_detectedZone.reset();
    if (notXmltv || refused)
        return failedResult(refused ? XMLTVParseResult::Status::refused : XMLTVParseResult::Status::notXmltv, message);
    // With one output there is nothing to share out, hence one thread. An XML error still yields
    // the programmes read before it, as a partial result.
    return assemble(outputs, stores, &m_detectedZone, 1, xmlError ? std::optional<QString>(message) : std::nullopt,
                    nullptr);
}

XMLTVParseResult XMLTVParser::parse(QIODevice *device)
{
    m_detectedZone.reset();
    const qint64 origin = device->pos();

    // Slice buffers go back to a spare list once read, so the next slices
    // reuse memory already mapped instead of faulting in fresh pages.
    QMutex spareLock;
    std::vector<QByteArray> spare;
    const auto takeBuffer = [&spareLock, &spare] {
        QMutexLocker lock(&spareLock);
        if (spare.empty())
            return QByteArray();
        QByteArray buffer = std::move(spare.back());
        spare.pop_back();
        return buffer;
    };

    QByteArray pending;
    qsizetype searched = 0; // bytes of `pending` known to hold no cut
    bool eof = false;
    TagLengthGuard guard;
    // The next slice: whole top-level elements, or everything that is left.
    const auto nextSlice = [&](QByteArray *slice, bool *last, bool *oversized) {
        *oversized = false;
        while (true) {
            if (!eof) {
                // Read straight into the buffer that becomes the slice.
                const qsizetype had = pending.size();
                // The extra eighth of a block leaves some room for the leftover bytes of the next
                // round, so a buffer taken from the spare list often needs no new allocation.
                if (pending.capacity() < had + kBlockSize)
                    pending.reserve(had + kBlockSize + kBlockSize / 8);
                pending.resize(had + kBlockSize);
                const qint64 got = device->read(pending.data() + had, kBlockSize);
                // A failed read returns -1, and it must not take a byte off the data already held.
                // It ends the input just as a read of 0 does.
                pending.resize(had + std::max<qint64>(got, 0));
                if (got <= 0)
                    eof = true;
                else if (!guard.feed(QByteArrayView(pending).sliced(had)))
                    return;
            }
            // The remainder may be empty or hold just the closing tv tag; it is still sent on as
            // the last slice, because that one must not get an extra closing tag.
            if (eof) {
                *slice = std::move(pending);
                pending = QByteArray();
                *last = true;
                return;
            }
            if (pending.size() >= kBlockSize) {
                // Steps back 16 bytes so that a closing tag split between two reads is found; the
                // longer of the two tags has 12 bytes. With 1048576 bytes searched, the next
                // search starts at 1048560.
                const qsizetype from = std::max<qsizetype>(0, searched - 16);
                const qsizetype found = lastCut(QByteArrayView(pending).sliced(from));
                if (found > 0) {
                    // The slice keeps the buffer; only the short rest is copied.
                    const qsizetype cut = from + found;
                    QByteArray rest = takeBuffer();
                    rest.append(QByteArrayView(pending).sliced(cut));
                    pending.truncate(cut);
                    *slice = std::move(pending);
                    pending = std::move(rest);
                    // The rest is a new buffer, so the count of searched bytes, which belonged to
                    // the old one, starts over.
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
    // The limits have to be checked before the slice is used, because nextSlice() returns without
    // filling it when one is broken. No worker has started yet, so returning here is simple.
    if (guard.exceeded())
        return failedResult(XMLTVParseResult::Status::refused, kTagTooLong);
    if (oversized)
        return failedResult(XMLTVParseResult::Status::refused, QStringLiteral("element too large"));

    // Slices after the first are read as their own small documents, which
    // only works for the common UTF-8 encoding; anything else is read in one
    // pass.
    bool utf8 = false;
    {
        QXmlStreamReader probe(first.left(64 * 1024));
        while (!probe.atEnd() && probe.readNext() != QXmlStreamReader::StartElement) {
        }
        // The two marks are the UTF-16 byte order marks. In that encoding the closing tags
        // searched for by lastCut() would not match byte for byte.
        utf8 = !first.startsWith("\xFF\xFE") && !first.startsWith("\xFE\xFF")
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
    // Holds the reading thread back when workers fall behind. With 4 threads at most 5 slices are
    // queued or being read, so a large guide is not loaded into memory whole.
    QSemaphore inFlight(threads + 1);
    const Limits limits = m_limits;
    const QByteArray zoneId = m_fallbackZone.id();
    const QTimeZone fallback = m_fallbackZone;

    // Descriptions of a document read from a file stay there, read when
    // asked; the file is kept open for that.
    std::shared_ptr<GuideDocument> document;
    if (const auto *file = qobject_cast<QFileDevice *>(device); file && utf8)
        document = GuideDocument::fromDescriptor(file->handle());
    // File position of the next slice's first byte. Only dispatch() changes it, on the calling
    // thread and in document order, so it needs no lock.
    qint64 sliceOffset = origin;

    // One store per worker at a time, sized for its share of the document.
    std::vector<std::unique_ptr<WorkerStore>> stores;
    std::vector<WorkerStore *> freeStores;
    // Counts one record per 450 bytes, split over the threads: 90,000,000 bytes on 4 threads give
    // 50,000, plus 4096 to spare. It only sizes the reservations, so a wrong guess costs memory or
    // a reallocation and no data.
    const qint64 expectedRecords = std::max<qint64>(device->size() - origin, 0) / 450 / threads + 4096;
    const auto takeStore = [&spareLock, &stores, &freeStores, expectedRecords] {
        QMutexLocker lock(&spareLock);
        if (!freeStores.empty()) {
            WorkerStore *store = freeStores.back();
            freeStores.pop_back();
            return store;
        }
        // Workers keep plain pointers to stores while this vector grows, which works because each
        // store is allocated on its own. The index is its position here, and assemble() uses it to
        // find the store's bases.
        stores.push_back(std::make_unique<WorkerStore>());
        WorkerStore *store = stores.back().get();
        store->index = int(stores.size() - 1);
        store->records.reserve(size_t(expectedRecords));
        store->titles.bytes.reserve(size_t(expectedRecords) * 24);
        store->titles.ends.reserve(size_t(expectedRecords));
        return store;
    };
    const auto giveStore = [&spareLock, &freeStores](WorkerStore *store) {
        QMutexLocker lock(&spareLock);
        freeStores.push_back(store);
    };

    const auto dispatch = [&](QByteArray slice, bool isFirst, bool isLast) {
        // The output is created before the task starts, so outputs stays in document order
        // whatever order the tasks finish in.
        outputs.push_back(std::make_unique<ChunkOutput>());
        lastFlags.push_back(isLast);
        ChunkOutput *out = outputs.back().get();
        const qint64 offset = document ? sliceOffset : -1;
        sliceOffset += slice.size();
        const auto read = [limits, isFirst, isLast, offset, fast = utf8, &spareLock, &spare, threads, takeStore,
                           giveStore](QByteArray slice, const QTimeZone &zone, ChunkOutput *out) {
            // A store collects records from many slices but serves one worker at a time. That
            // makes each slice's records one unbroken run, from recordsFrom to recordsTo.
            WorkerStore *store = takeStore();
            const WorkerStore::Mark mark = store->mark();
            out->store = store;
            out->recordsFrom = store->records.size();
            // Closes the range on both ways out of the reader. recordsTo must be set before the
            // store is given back, because another worker may start adding to it at once.
            const auto done = qScopeGuard([out, store, giveStore] {
                out->recordsTo = store->records.size();
                giveStore(store);
            });
            if (fast && xmltv::readSliceFast(slice, isFirst, isLast, offset, limits, zone, out)) {
                slice.resize(0);
                // This lock ends before the scope guard runs, and it has to: giveStore() takes the
                // same mutex, which is not recursive.
                QMutexLocker lock(&spareLock);
                if (spare.size() < size_t(threads) + 2)
                    spare.push_back(std::move(slice));
                return;
            }
            // Takes back what the failed fast read added, while records of earlier slices in the
            // same store stay. The output is reset too, so its store and first record must be set
            // again; the scope guard still points at the same object.
            store->rollback(mark);
            *out = ChunkOutput();
            out->store = store;
            out->recordsFrom = store->records.size();
            // Makes a well-formed document of the slice: the first has the real opening tag, the
            // last the real closing tag, and a middle slice needs both added.
            QByteArray data = isFirst ? std::move(slice) : QByteArrayLiteral("<tv>") + slice;
            if (!isLast)
                data += QByteArrayLiteral("</tv>");
            readWhole(data, limits, zone, out);
        };
        if (threads == 1) {
            // With one thread the slice is read right here, so slices are read strictly one after
            // another and the pool stays idle.
            read(std::move(slice), fallback, out);
            return;
        }
        inFlight.acquire();
        pool.start([read, slice = std::move(slice), zoneId, out, &inFlight]() mutable {
            // A zone per thread: conversions cache state inside it.
            const QTimeZone zone = zoneId == "UTC" ? QTimeZone::utc() : QTimeZone(zoneId);
            read(std::move(slice), zone, out);
            inFlight.release();
        });
    };

    dispatch(std::move(first), true, firstIsLast);
    bool last = firstIsLast;
    while (!last) {
        QByteArray slice;
        nextSlice(&slice, &last, &oversized);
        if (oversized || guard.exceeded())
            break;
        dispatch(std::move(slice), false, last);
    }
    // Tasks refer to locals of this function, so no return may come before they have finished; the
    // outputs are complete only after this as well.
    pool.waitForDone();

    if (guard.exceeded())
        return failedResult(XMLTVParseResult::Status::refused, kTagTooLong);
    if (oversized)
        return failedResult(XMLTVParseResult::Status::refused, QStringLiteral("element too large"));

    // Look at the slices in order: the first decides whether this is a guide;
    // an error in a middle slice means a cut fell somewhere odd, so the whole
    // document is read again in one pass.
    qsizetype used = qsizetype(outputs.size());
    std::optional<QString> stoppedBy;
    for (size_t i = 0; i < outputs.size(); ++i) {
        const ChunkOutput &out = *outputs[i];
        // A refused slice rejects the whole guide, even if other slices were read without trouble.
        if (out.refused)
            return failedResult(XMLTVParseResult::Status::refused, out.message);
        if (i == 0 && out.notXmltv)
            return failedResult(XMLTVParseResult::Status::notXmltv, out.message);
        if (out.xmlError || out.notXmltv) {
            // An error in the last slice is taken as real, such as a file that breaks off, so a
            // second pass is not tried. The same partial result is given when the device cannot go
            // back.
            if (!lastFlags[i] && device->seek(origin)) {
                qCDebug(lcXmltv) << "🔄 XMLTV slice" << i << "failed, reading in one pass:" << out.message;
                outputs.clear();
                return parseSequential(device);
            }
            stoppedBy = out.message;
            // The failing slice itself is kept for the programmes it held before the error; the
            // slices after it are dropped, so the guide ends where the document broke.
            used = qsizetype(i) + 1;
            break;
        }
    }
    outputs.resize(size_t(used));
    return assemble(outputs, stores, &m_detectedZone, threads, stoppedBy, document);
}

} // namespace kalvane
