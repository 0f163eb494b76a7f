/*
 * Reads programmes back out of a compact table whose titles, icons and categories sit in shared
 * pools. A description is held either in memory or as an offset, length and check value into the
 * guide document, which stays open through its own descriptor and is read on demand. Callers pick
 * a channel by index, and make() then builds the full programme from its record. A description
 * that can no longer be read or verified comes back empty, while the rest of the programme stays
 * usable. The file also holds the large-block allocator and the decoder for raw element text.
 */
#include "providers/xmltv/ProgramTable.h"

#include <QUrl>
#include <algorithm>
#include <fcntl.h>
#include <new>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kalvane {

namespace {

// A description is read with the '>' before it and the "</desc" after it, so
// a range that no longer holds one is noticed.
constexpr QByteArrayView kDescOpenTail(">");
constexpr QByteArrayView kDescClose("</desc");
// Descriptions of one channel are read in one go when they lie this close.
constexpr qint64 kMaxSpan = qint64(8) << 20;

// Mixes the bits so that neighbouring inputs give unrelated outputs. The arithmetic is unsigned
// and wraps by definition.
quint64 splitmix64(quint64 x)
{
    x += 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

// A random-looking (version 4) id that is the same every time it is asked.
QUuid derivedId(quint64 seed, quint64 index)
{
    // Each index takes two inputs of its own, 2n and 2n+1, so no two programmes of one table feed
    // the mixer the same value.
    const quint64 a = splitmix64(seed ^ (index * 2));
    const quint64 b = splitmix64(seed ^ (index * 2 + 1));
    const uint l = uint(a >> 32);
    const ushort w1 = ushort(a >> 16);
    // The version nibble is fixed to 4 here and the variant bits to binary 10 below; the other 122
    // bits come from the two hashes.
    const ushort w2 = ushort((a & 0x0fff) | 0x4000);
    return QUuid(l, w1, w2, uchar(((b >> 56) & 0x3f) | 0x80), uchar(b >> 48), uchar(b >> 40), uchar(b >> 32),
                 uchar(b >> 24), uchar(b >> 16), uchar(b >> 8), uchar(b));
}

qint64 mtimeNs(const struct stat &st)
{
    return qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

bool appendCodePoint(QByteArray &out, quint32 cp)
{
    // NUL, surrogates and values beyond Unicode are refused before anything is written, so on
    // false `out` is unchanged and the caller can still append the original text.
    if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return false;
    if (cp < 0x80) {
        out.append(char(cp));
    } else if (cp < 0x800) {
        // Two-byte form: U+00E9 becomes C3 A9, the top bits going into the lead byte and the low
        // six into the continuation byte.
        out.append(char(0xC0 | (cp >> 6)));
        out.append(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.append(char(0xE0 | (cp >> 12)));
        out.append(char(0x80 | ((cp >> 6) & 0x3F)));
        out.append(char(0x80 | (cp & 0x3F)));
    } else {
        out.append(char(0xF0 | (cp >> 18)));
        out.append(char(0x80 | ((cp >> 12) & 0x3F)));
        out.append(char(0x80 | ((cp >> 6) & 0x3F)));
        out.append(char(0x80 | (cp & 0x3F)));
    }
    return true;
}

// Line ends as the XML reader gives them: CR LF and a lone CR become LF.
QByteArray normalizedLineEnds(QByteArrayView raw)
{
    QByteArray out;
    out.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == '\r') {
            out.append('\n');
            if (i + 1 < raw.size() && raw[i + 1] == '\n')
                ++i;
        } else {
            out.append(c);
        }
    }
    return out;
}

} // namespace

// ---- memory ----------------------------------------------------------------

namespace {
constexpr size_t kHugePage = size_t(2) << 20;
}

// Blocks from 2 MiB up are mapped directly and offered to the kernel for huge pages; smaller ones
// come from operator new. The block must go back through releaseLarge() with the same byte count,
// because that count alone tells which way it was obtained.
void *allocateLarge(size_t bytes)
{
    if (bytes < kHugePage)
        return ::operator new(bytes);
    // Rounds up to whole 2 MiB units, so 3 MiB maps 4 MiB. releaseLarge() repeats this sum to
    // unmap the full range.
    const size_t size = (bytes + kHugePage - 1) & ~(kHugePage - 1);
    void *p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        throw std::bad_alloc();
    ::madvise(p, size, MADV_HUGEPAGE);
    return p;
}

void releaseLarge(void *p, size_t bytes)
{
    if (bytes < kHugePage) {
        ::operator delete(p);
        return;
    }
    ::munmap(p, (bytes + kHugePage - 1) & ~(kHugePage - 1));
}

// ---- text ------------------------------------------------------------------

QString decodeElementText(QByteArrayView raw)
{
    // Declared outside the branch because `raw` may become a view into it and has to stay valid
    // until the function returns.
    QByteArray lines;
    if (raw.contains('\r')) {
        lines = normalizedLineEnds(raw);
        raw = lines;
    }
    if (!raw.contains('&'))
        return QString::fromUtf8(raw).trimmed();
    QByteArray out;
    out.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c != '&') {
            out.append(c);
            continue;
        }
        const qsizetype semi = raw.indexOf(';', i);
        // Without a closing semicolon there is no reference left to decode, so the rest is copied
        // as it stands.
        if (semi < 0) {
            out.append(raw.sliced(i));
            break;
        }
        const QByteArrayView name = raw.sliced(i + 1, semi - i - 1);
        bool ok = true;
        if (name == "amp")
            out.append('&');
        else if (name == "lt")
            out.append('<');
        else if (name == "gt")
            out.append('>');
        else if (name == "quot")
            out.append('"');
        else if (name == "apos")
            out.append('\'');
        else if (name.startsWith('#')) {
            const bool hex = name.size() > 1 && name[1] == 'x';
            const QByteArrayView digits = name.sliced(hex ? 2 : 1);
            quint32 cp = 0;
            // At most 8 digits keeps the value within 32 bits even in hexadecimal, so the sum
            // below cannot wrap. "#x41" gives 4 * 16 + 1 = 65, the letter A.
            ok = !digits.isEmpty() && digits.size() <= 8;
            for (const char d : digits) {
                if (!ok)
                    break;
                int v = -1;
                if (d >= '0' && d <= '9')
                    v = d - '0';
                else if (hex && d >= 'a' && d <= 'f')
                    v = d - 'a' + 10;
                else if (hex && d >= 'A' && d <= 'F')
                    v = d - 'A' + 10;
                ok = v >= 0;
                cp = cp * (hex ? 16 : 10) + quint32(std::max(v, 0));
            }
            ok = ok && appendCodePoint(out, cp);
        } else {
            ok = false;
        }
        // Unknown names and refused numbers stay visible as written: "&nbsp;" is copied with its
        // ampersand and semicolon.
        if (!ok) {
            out.append(raw.sliced(i, semi - i + 1));
        }
        // Decoded output is not scanned again, so "&amp;lt;" becomes the text "&lt;" and not "<".
        i = semi;
    }
    return QString::fromUtf8(out).trimmed();
}

// ---- the document on disk --------------------------------------------------

std::shared_ptr<GuideDocument> GuideDocument::fromDescriptor(int fd)
{
    if (fd < 0)
        return nullptr;
    struct stat st;
    // Only a regular file has a fixed size and can be read again at any offset, which later
    // description reads depend on.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return nullptr;
    // The duplicate makes the document independent of the caller, who keeps and closes `fd`.
    // Close-on-exec keeps it out of programs started later.
    const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (own < 0)
        return nullptr;
    std::shared_ptr<GuideDocument> doc(new GuideDocument);
    doc->m_fd = own;
    doc->m_size = qint64(st.st_size);
    doc->m_mtimeNs = mtimeNs(st);
    doc->m_inode = quint64(st.st_ino);
    return doc;
}

GuideDocument::~GuideDocument()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

// Asks the open descriptor and not a path: another file renamed over the old name does not count
// as a change, but writing to or truncating this one does.
bool GuideDocument::unchanged() const
{
    struct stat st;
    return ::fstat(m_fd, &st) == 0 && qint64(st.st_size) == m_size && mtimeNs(st) == m_mtimeNs
        && quint64(st.st_ino) == m_inode;
}

// Reads the half-open range [from, to) and returns it whole or not at all. An empty result stands
// for a bad range, a changed file or a failed read.
QByteArray GuideDocument::readSpan(qint64 from, qint64 to) const
{
    if (from < 0 || to <= from || to > m_size || !unchanged())
        return QByteArray();
    QByteArray buffer(to - from, Qt::Uninitialized);
    qint64 done = 0;
    while (done < buffer.size()) {
        // The explicit offset leaves the file position alone, which the duplicated descriptor
        // shares with the caller's. A short read is continued from where it stopped.
        const ssize_t n = ::pread(m_fd, buffer.data() + done, size_t(buffer.size() - done), off_t(from + done));
        if (n <= 0)
            return QByteArray();
        done += n;
    }
    return buffer;
}

namespace {

// The text inside a read span that starts one byte before it and holds the
// closing tag's start after it, when its bytes are the ones parsed.
QString descriptionIn(QByteArrayView span, quint32 check)
{
    // The two markers start with different characters and cannot overlap, so passing both tests
    // proves that the span has at least 7 bytes and the slice below has no negative length. An
    // empty span from a failed read stops here.
    if (!span.startsWith(kDescOpenTail) || !span.endsWith(kDescClose))
        return QString();
    const QByteArrayView raw = span.sliced(kDescOpenTail.size(), span.size() - kDescOpenTail.size() - kDescClose.size());
    if (descriptionCheck(raw) != check)
        return QString();
    return decodeElementText(raw);
}

} // namespace

QString GuideDocument::description(qint64 offset, quint32 length, quint32 check) const
{
    // For offset 100 and length 10 this reads bytes 99 up to 116: one for the '>', ten of text and
    // six for the closing tag's start.
    const QByteArray span = readSpan(offset - kDescOpenTail.size(), offset + length + kDescClose.size());
    return descriptionIn(span, check);
}

// ---- the table -------------------------------------------------------------

int ProgramTable::indexOf(const QString &channelId) const
{
    if (!d)
        return -1;
    return d->byId.value(channelId, -1);
}

QStringList ProgramTable::keys() const
{
    QStringList out;
    if (!d)
        return out;
    out.reserve(qsizetype(d->channels.size()));
    for (const Channel &c : d->channels)
        out.append(c.id);
    return out;
}

QList<EPGProgram> ProgramTable::value(const QString &channelId) const
{
    const int i = indexOf(channelId);
    return i < 0 ? QList<EPGProgram>() : programmes(i);
}

// A channel owns one consecutive run of the shared record array. The table must hold data and the
// index must be in range; neither is checked here. The result is a view into the table, not a
// copy.
std::span<const ProgramRecord> ProgramTable::records(int channel) const
{
    const Channel &c = d->channels[size_t(channel)];
    return std::span<const ProgramRecord>(d->records.data() + c.first, size_t(c.count));
}

// `global` counts over the records of all channels. A null `span` makes the description be read on
// its own, a filled one is sliced, and an empty one means that the joint read failed, so the
// description stays empty without one more attempt per programme.
EPGProgram ProgramTable::make(int channel, qsizetype global, const QByteArray *span, qint64 spanFrom,
                              bool description) const
{
    const ProgramRecord &r = d->records[size_t(global)];
    EPGProgram p;
    // Derived from the record's position in the whole table, so programme(), outline() and
    // programmes() give the same programme the same id.
    p.id = derivedId(d->idSeed, quint64(global));
    p.channelId = d->channels[size_t(channel)].id;
    p.title = QString::fromUtf8(d->titles.view(r.title)).trimmed();
    if (!description) {
        // an outline: the caller reads the description when it needs it
    } else if (r.descLength & ProgramRecord::kInMemory) {
        // The top-level flag shares the field with the length and has to be masked off first.
        // These bytes are used as plain UTF-8, without the entity decoding that text from the
        // document gets.
        const quint32 length = r.descLength & ~ProgramRecord::kInMemory;
        p.description = QString::fromUtf8(d->descriptions.constData() + r.descOffset, length).trimmed();
    } else if (r.descLength > 0 && d->document) {
        if (span && !span->isEmpty()) {
            // Translates the file offset into a position in the span: with a span from 99, a
            // description at 100 has its '>' at position 0.
            const qint64 from = r.descOffset - kDescOpenTail.size() - spanFrom;
            const qint64 size = r.descLength + kDescOpenTail.size() + kDescClose.size();
            if (from >= 0 && from + size <= span->size())
                p.description = descriptionIn(QByteArrayView(*span).sliced(from, size), r.descCheck);
        } else if (!span) {
            p.description = d->document->description(r.descOffset, r.descLength, r.descCheck);
        }
    }
    p.start = QDateTime::fromMSecsSinceEpoch(r.start, Qt::UTC);
    p.end = QDateTime::fromMSecsSinceEpoch(r.end, Qt::UTC);
    // Zero means no category, so stored numbers are one higher than the index: 3 selects entry 2.
    // Icons follow the same rule.
    if (r.category)
        p.category = d->categories[r.category - 1];
    if (r.icon)
        p.icon = QUrl(QString::fromUtf8(d->icons.view(r.icon - 1)), QUrl::StrictMode);
    return p;
}

EPGProgram ProgramTable::programme(int channel, qsizetype i) const
{
    return make(channel, d->channels[size_t(channel)].first + i, nullptr, 0);
}

// Leaves the description empty and so never touches the file, which suits callers that only need
// titles and times.
EPGProgram ProgramTable::outline(int channel, qsizetype i) const
{
    return make(channel, d->channels[size_t(channel)].first + i, nullptr, 0, false);
}

QList<EPGProgram> ProgramTable::programmes(int channel) const
{
    QList<EPGProgram> out;
    if (!d || channel < 0 || channel >= int(d->channels.size()))
        return out;
    const Channel &c = d->channels[size_t(channel)];
    out.reserve(c.count);

    // The descriptions of one channel normally sit together in the document:
    // read them with one call.
    qint64 from = -1;
    qint64 to = -1;
    if (d->document) {
        // Finds the smallest range covering all descriptions, in whatever order they lie. Lengths
        // 10 at 100 and 20 at 500 give 99 to 526.
        for (const ProgramRecord &r : records(channel)) {
            if (r.descLength == 0 || (r.descLength & ProgramRecord::kInMemory))
                continue;
            const qint64 a = r.descOffset - kDescOpenTail.size();
            const qint64 b = r.descOffset + r.descLength + kDescClose.size();
            from = from < 0 ? a : std::min(from, a);
            to = std::max(to, b);
        }
    }
    QByteArray span;
    // `from` stays -1 when no description lies in the document. A range over 8 MiB is not read at
    // once; each description is then fetched separately.
    const bool together = from >= 0 && to - from <= kMaxSpan;
    if (together)
        span = d->document->readSpan(from, to);
    for (qsizetype i = 0; i < c.count; ++i)
        out.append(make(channel, c.first + i, together ? &span : nullptr, from));
    return out;
}

qsizetype ProgramTable::currentIndex(int channel, qint64 nowMs) const
{
    const auto list = records(channel);
    // Two seconds of tolerance on both sides: a programme from 20:00 to 21:00 counts from 19:59:58
    // until just before 21:00:02. Where two qualify, the earlier in the list wins.
    const auto onAir = [nowMs](const ProgramRecord &r) { return r.start - 2000 <= nowMs && nowMs < r.end + 2000; };
    // Without the order, the ends cannot be searched by halves, so the list is walked from the
    // start.
    if (!isOrdered(channel)) {
        const auto it = std::find_if(list.begin(), list.end(), onAir);
        return it == list.end() ? -1 : qsizetype(it - list.begin());
    }
    // Ends rise with the starts: the first programme not yet over is the
    // only candidate.
    const auto it = std::partition_point(list.begin(), list.end(),
                                         [nowMs](const ProgramRecord &r) { return !(nowMs < r.end + 2000); });
    // In a gap between programmes the candidate has not started yet, so it is tested again and -1
    // returned.
    return it != list.end() && onAir(*it) ? qsizetype(it - list.begin()) : -1;
}

qsizetype ProgramTable::nextIndex(int channel, qint64 nowMs) const
{
    const auto list = records(channel);
    // Needs starts in ascending order. The comparison is strict, so a programme starting exactly
    // at `nowMs` is not the next one.
    const auto it = std::partition_point(list.begin(), list.end(),
                                         [nowMs](const ProgramRecord &r) { return r.start <= nowMs; });
    return it == list.end() ? -1 : qsizetype(it - list.begin());
}

qsizetype ProgramTable::memoryUse() const
{
    if (!d)
        return 0;
    // An estimate in bytes: capacities are counted rather than sizes because reserved room is held
    // too, and each hash entry is put at a flat 64. Category texts are left out.
    qsizetype n = qsizetype(d->records.capacity() * sizeof(ProgramRecord));
    n += qsizetype(d->channels.capacity() * sizeof(Channel)) + d->byId.size() * 64;
    n += d->titles.bytes.capacity() + qsizetype(d->titles.ends.capacity() * 4);
    n += d->icons.bytes.capacity() + qsizetype(d->icons.ends.capacity() * 4);
    n += d->descriptions.capacity();
    return n;
}

} // namespace kalvane
