#pragma once

#include "model/EPGProgram.h"
#include "providers/xmltv/ProgramTable.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>
#include <QTimeZone>
#include <optional>

class QIODevice;

namespace kalvane {

class SettingsStore;

// What one XMLTV document yielded.
struct XMLTVParseResult
{
    enum class Status {
        ok,         // read to the end
        partial,    // an XML error after the root: what was complete before it is kept
        notXmltv,   // empty, not XML, or a root other than `tv`
        refused,    // hostile: entity declarations, too deep, a text too long
        unreadable, // the file could not be opened
    };

    Status status = Status::notXmltv;
    ProgramTable programs;                      // per channel id, sorted by start
    QHash<QString, QString> channelNames;       // channel id -> display name
    std::optional<QString> detectedOffset;      // most frequent "+HHMM" offset, when it makes a zone
    int offsetSamples = 0;
    double offsetShare = 0;                     // share of the samples that carry detectedOffset
    QString message;                            // why the document was not read to its end

    // A document that may replace the published guide.
    bool usable() const { return status == Status::ok || status == Status::partial; }
    qsizetype programmeCount() const;
};

// Streaming XMLTV reader: `channel` (id, display-name) and `programme` (start,
// stop, channel, title, desc, category, icon src); everything else is skipped.
// One instance reads one document at a time; it touches no shared state, so it
// can run on any thread.
class XMLTVParser
{
public:
    struct Limits
    {
        int maxDepth = 64;               // element nesting
        qsizetype maxTextLength = 1 << 20; // characters of one element's text
    };

    // Times without an offset are read in `fallbackZone`.
    explicit XMLTVParser(const QTimeZone &fallbackZone = QTimeZone::utc());

    // The zone named by "epgTimezone", UTC when unset or unknown.
    static QTimeZone configuredTimeZone(const SettingsStore *settings);
    // Stores a detected offset under "epgDetectedOffset" and true under
    // "epgOffsetAutoDetected"; does nothing when none was detected.
    static void storeDetectedOffset(SettingsStore *settings, const XMLTVParseResult &result);

    void setLimits(const Limits &limits) { m_limits = limits; }
    // Worker threads for large files (1: a single pass on the calling thread).
    void setThreadCount(int threads) { m_threads = threads; }

    XMLTVParseResult parse(const QByteArray &document);
    XMLTVParseResult parse(QIODevice *device);
    XMLTVParseResult parseFile(const QString &path);

    // The detected zone after a parse, else the fallback zone.
    QTimeZone effectiveTimezone() const;

    // An XMLTV time ("yyyyMMddHHmmss" with an optional "+HHMM" offset) in
    // milliseconds since 1970 UTC. Offsets are sampled for detection.
    std::optional<qint64> parseDate(QStringView text);
    static std::optional<QTimeZone> timeZoneFromOffset(const QString &offset);

private:
    XMLTVParseResult parseSequential(QIODevice *device);

    QTimeZone m_fallbackZone;
    std::optional<QTimeZone> m_detectedZone;
    Limits m_limits;
    int m_threads = 1;
};

} // namespace kalvane
