#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QTimeZone>
#include <QUuid>
#include <optional>

namespace kalvane {

// One order to record a channel for a fixed length, once or repeating.
struct ScheduledRecording
{
    enum class RepeatMode { once, daily, weekly, weekdays, weekends };

    QUuid id;
    QString channelId;
    QString channelName;
    QString channelURL;
    QString title;
    QDateTime startTime;
    double duration = 0;      // seconds
    RepeatMode repeatMode = RepeatMode::once;
    bool isEnabled = true;
    double notifyBefore = 0;  // seconds; 0 or less: no reminder

    // The next start strictly after `now`, in `zone`'s calendar (days keep
    // their wall-clock time across daylight-saving changes).
    std::optional<QDateTime> nextOccurrence(const QDateTime &now,
                                            const QTimeZone &zone = QTimeZone::systemTimeZone()) const;
    // The latest start at or before `now` (never before `startTime`).
    std::optional<QDateTime> lastOccurrence(const QDateTime &now,
                                            const QTimeZone &zone = QTimeZone::systemTimeZone()) const;
    // "45m", "1h 30m".
    QString durationText() const;

    QJsonObject toJson() const;
    // Nothing when a key is missing or of the wrong type, the repeat mode is
    // unknown or the id is not a UUID.
    static std::optional<ScheduledRecording> fromJson(const QJsonValue &value);

    friend bool operator==(const ScheduledRecording &a, const ScheduledRecording &b);

    static QList<RepeatMode> allModes();
    static QString rawValue(RepeatMode mode);               // "Once", …
    static std::optional<RepeatMode> modeFromRaw(const QString &raw);
    static QString displayKey(RepeatMode mode);              // "rec.repeat_once", …
    static QString idText(const QUuid &id);                  // upper-case, no braces
};

// Decodes the stored list element by element: a bad element is skipped and
// counted, the rest is kept.
struct ScheduledRecordingList
{
    QList<ScheduledRecording> records;
    int skipped = 0;

    static ScheduledRecordingList decode(const QByteArray &json, bool *isArray = nullptr);
    static QByteArray encode(const QList<ScheduledRecording> &records);
};

// Stream addresses a recording may open: http(s), rtsp, rtmp(s), rtp, udp,
// mms(h). `reasonKey` names the text that says why another is refused.
bool isRecordableUrl(const QString &text, QString *reasonKey = nullptr);

} // namespace kalvane
