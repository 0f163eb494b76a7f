/*
 * Finds the language codes that an MPEG transport stream announces for its elementary streams, and
 * converts codes to the form the writer takes. The reader locks onto the packet grid, then walks
 * it once: PID 0 yields the program association table, which names the PIDs of the program maps,
 * and those maps yield the languages. Each followed PID has its own section reader, since a table
 * may span packets and PIDs interleave. The walk stops early once every announced map has been
 * read.
 */
#include "recording/TsLanguages.h"

#include <QHash>
#include <QMap>

#include <algorithm>

namespace kalvane {

namespace {

constexpr int kPacket = 188;

// Sections of one PID put together from the packets that carry them.
struct SectionReader
{
    QByteArray buffer;
    // Stays false until a packet opens a section; earlier payload is dropped because its section's
    // beginning is unknown.
    bool started = false;

    // Returns complete sections found in this packet's payload.
    QList<QByteArray> feed(const unsigned char *payload, int size, bool unitStart)
    {
        QList<QByteArray> out;
        if (unitStart) {
            if (size < 1)
                return out;
            // The pointer byte counts the bytes that still belong to the previous section. With
            // pointer 5, bytes 1 to 5 finish the old section and the new one begins at byte 6.
            const int pointer = payload[0];
            if (started && pointer > 0)
                buffer.append(reinterpret_cast<const char *>(payload + 1), std::min(pointer, size - 1));
            takeComplete(out);
            // An old section still incomplete here has lost a packet, so its remains must not run
            // into the new one.
            buffer.clear();
            started = true;
            if (1 + pointer < size)
                buffer.append(reinterpret_cast<const char *>(payload + 1 + pointer), size - 1 - pointer);
        } else if (started) {
            buffer.append(reinterpret_cast<const char *>(payload), size);
        }
        takeComplete(out);
        return out;
    }

    void takeComplete(QList<QByteArray> &out)
    {
        while (buffer.size() >= 3) {
            if (static_cast<unsigned char>(buffer.at(0)) == 0xFF) { // stuffing
                buffer.clear();
                return;
            }
            // The 12-bit length counts what follows the three header bytes: B0 0D gives 13, so the
            // whole section takes 16 bytes.
            const int length = ((static_cast<unsigned char>(buffer.at(1)) & 0x0F) << 8)
                | static_cast<unsigned char>(buffer.at(2));
            if (buffer.size() < 3 + length)
                return;
            out.append(buffer.left(3 + length));
            buffer.remove(0, 3 + length);
        }
    }
};

quint16 be16(const unsigned char *p) { return quint16((p[0] << 8) | p[1]); }

bool isLanguageCode(const QByteArray &code)
{
    if (code.size() != 3)
        return false;
    for (char c : code)
        if (!(c >= 'a' && c <= 'z') && !(c >= 'A' && c <= 'Z'))
            return false;
    return true;
}

} // namespace

// Returns one entry per PID in ascending order. `complete` may be null; it turns true only when
// the association table and every map it named were read, so false means more bytes could still
// add languages.
QList<TsStreamLanguage> readTsLanguages(const QByteArray &bytes, bool *complete)
{
    if (complete)
        *complete = false;
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype size = bytes.size();
    // The first sync byte that starts three packets in a row.
    qsizetype start = -1;
    // One 0x47 may be payload by chance, hence three at packet distance. Input under 377 bytes
    // cannot pass and gives an empty list.
    for (qsizetype i = 0; i < kPacket && i + 2 * kPacket < size; ++i) {
        if (data[i] == 0x47 && data[i + kPacket] == 0x47 && data[i + 2 * kPacket] == 0x47) {
            start = i;
            break;
        }
    }
    if (start < 0)
        return {};

    QHash<int, SectionReader> readers;
    QMap<int, bool> pmtPids; // PID -> read
    bool patRead = false;
    QMap<int, QString> languages;
    for (qsizetype at = start; at + kPacket <= size; at += kPacket) {
        const unsigned char *p = data + at;
        if (p[0] != 0x47)
            break; // lost sync: what was read so far stands
        const int pid = be16(p + 1) & 0x1FFF;
        const bool unitStart = p[1] & 0x40;
        const int adaptation = (p[3] >> 4) & 0x3;
        // A map packet that comes before the association table is skipped; a later repeat of it is
        // needed.
        if (pid != 0 && !pmtPids.contains(pid))
            continue;
        if (!(adaptation & 0x1))
            continue;
        int offset = 4;
        // The adaptation field precedes the payload and its length byte does not count itself. A
        // length of 183 gives offset 188, which leaves no payload.
        if (adaptation & 0x2)
            offset += 1 + p[4];
        if (offset >= kPacket)
            continue;
        for (const QByteArray &section : readers[pid].feed(p + offset, kPacket - offset, unitStart)) {
            const auto *s = reinterpret_cast<const unsigned char *>(section.constData());
            const int length = int(section.size());
            if (length < 12)
                continue;
            const int end = length - 4; // the CRC stays unchecked: a bad table only costs a language
            if (pid == 0 && s[0] == 0x00) {
                // Entries of four bytes start after the eight-byte header. A 16-byte section has
                // `end` 12 and so holds one entry. Program 0 points to network information, not to
                // a map.
                for (int i = 8; i + 4 <= end; i += 4) {
                    const int program = be16(s + i);
                    const int mapPid = be16(s + i + 2) & 0x1FFF;
                    if (program != 0 && !pmtPids.contains(mapPid))
                        pmtPids.insert(mapPid, false);
                }
                patRead = true;
            } else if (pid != 0 && s[0] == 0x02) {
                const int infoLength = be16(s + 10) & 0x0FFF;
                int i = 12 + infoLength;
                while (i + 5 <= end) {
                    const int esPid = be16(s + i + 1) & 0x1FFF;
                    const int esInfo = be16(s + i + 3) & 0x0FFF;
                    int d = i + 5;
                    const int dEnd = std::min(end, d + esInfo);
                    while (d + 2 <= dEnd) {
                        const int tag = s[d];
                        const int dLength = s[d + 1];
                        // Tag 0x0A is the ISO 639 language descriptor: three letters and an audio
                        // type byte per language. Only its first language is taken, and the first
                        // valid code found for a PID stays.
                        if (tag == 0x0A && dLength >= 4 && d + 2 + 3 <= dEnd) {
                            const QByteArray code(reinterpret_cast<const char *>(s + d + 2), 3);
                            if (isLanguageCode(code) && !languages.contains(esPid))
                                languages.insert(esPid, QString::fromLatin1(code).toLower());
                        }
                        d += 2 + dLength;
                    }
                    i += 5 + esInfo;
                }
                pmtPids[pid] = true;
            }
        }
        if (patRead && !pmtPids.isEmpty()
            && std::all_of(pmtPids.cbegin(), pmtPids.cend(), [](bool read) { return read; })) {
            if (complete)
                *complete = true;
            break;
        }
    }
    QList<TsStreamLanguage> out;
    for (auto it = languages.cbegin(); it != languages.cend(); ++it)
        out.append({it.key(), it.value()});
    return out;
}

// Maps a terminology code to its bibliographic twin, such as "deu" to "ger". Codes outside the
// table come back trimmed, in lower case and cut to the primary subtag: "pt-BR" gives "pt".
QString tsWriterLanguageCode(const QString &code)
{
    static const QHash<QString, QString> bibliographic = {
        {"sqi", "alb"}, {"hye", "arm"}, {"eus", "baq"}, {"bod", "tib"}, {"mya", "bur"}, {"ces", "cze"},
        {"zho", "chi"}, {"cym", "wel"}, {"deu", "ger"}, {"nld", "dut"}, {"ell", "gre"}, {"fas", "per"},
        {"fra", "fre"}, {"kat", "geo"}, {"isl", "ice"}, {"mkd", "mac"}, {"mri", "mao"}, {"msa", "may"},
        {"ron", "rum"}, {"slk", "slo"}, {"hrv", "scr"}, {"srp", "scc"},
    };
    // A language tag ("pt-BR", "en_US") counts by its primary subtag, which
    // the writer also takes in its two-letter form.
    QString lower = code.trimmed().toLower();
    for (qsizetype i = 1; i < lower.size(); ++i) {
        if (lower.at(i) == u'-' || lower.at(i) == u'_') {
            lower.truncate(i);
            break;
        }
    }
    return bibliographic.value(lower, lower);
}

} // namespace kalvane
