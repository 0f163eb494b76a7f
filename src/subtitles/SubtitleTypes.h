#pragma once

#include "playback/TrackTypes.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QUrl>
#include <optional>

namespace kalvane {

// The text encodings a subtitle file is tried with, in this order.
enum class SubtitleEncoding {
    utf8,
    windows1250,
    isoLatin1,
    isoLatin2,
    macRoman,
    nextStep,
    ascii,
    nonLossyAscii,
    utf16,
    utf16BigEndian,
    utf16LittleEndian,
    utf32,
    utf32BigEndian,
    utf32LittleEndian,
};

QString encodingName(SubtitleEncoding encoding);

// One cue: shown from startTime to endTime inclusive (seconds).
struct SubtitleEntry
{
    double startTime = 0;
    double endTime = 0;
    QString text;
    int index = 0;
    // The cue as rich text: `text` escaped, with the file's italic, bold and
    // underline as <i>, <b>, <u> and line ends as <br>; empty when not made.
    QString styledText;

    bool operator==(const SubtitleEntry &other) const = default;
};

inline size_t qHash(const SubtitleEntry &e, size_t seed = 0)
{
    return qHashMulti(seed, e.startTime, e.endTime, e.text, e.index);
}

// One loaded subtitle file.
struct Subtitle
{
    QString id;
    QString fileName;
    QString language;
    QString languageCode;
    SubtitleTrack::SourceType sourceType = SubtitleTrack::SourceType::local;
    QList<SubtitleEntry> entries;
    std::optional<QUrl> fileURL;
    std::optional<SubtitleEncoding> encoding;

    // Entries and encoding take no part: every load makes a new id anyway.
    bool operator==(const Subtitle &other) const
    {
        return id == other.id && fileName == other.fileName && language == other.language
            && languageCode == other.languageCode && fileURL == other.fileURL;
    }
};

} // namespace kalvane

Q_DECLARE_METATYPE(kalvane::SubtitleEntry)
