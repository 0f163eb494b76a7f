#pragma once

#include <QJsonObject>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

namespace kalvane {

// File name extensions of the subtitle formats that are looked for and loaded.
inline const QStringList &subtitleExtensions()
{
    static const QStringList list{QStringLiteral("srt"), QStringLiteral("vtt"), QStringLiteral("ass"),
                                  QStringLiteral("ssa"), QStringLiteral("sub")};
    return list;
}

// One entry of an audio or subtitle menu: the libVLC track id (-1 is the
// "off" entry) and the text shown.
struct TrackInfo
{
    int id = -1;
    QString name;

    bool operator==(const TrackInfo &other) const = default;
};

// One subtitle choice: a stream inside the playing media or a file on disk.
// Identity is `id` alone (a fresh UUID for every value built).
struct SubtitleTrack
{
    enum class SourceType { embedded, local, external };

    QString id;
    QString name;
    QString languageCode;
    QString language;
    SourceType sourceType = SourceType::embedded;
    std::optional<QUrl> fileURL;
    std::optional<int> embeddedIndex;

    bool operator==(const SubtitleTrack &other) const { return id == other.id; }

    static QString rawValue(SourceType type);
    static std::optional<SourceType> sourceTypeFromRawValue(const QString &raw);

    QJsonObject toJson() const;
    // Throws DecodingError on a missing field or an unknown source type.
    static SubtitleTrack fromJson(const QJsonObject &object);
};

inline size_t qHash(const SubtitleTrack &track, size_t seed = 0) { return qHash(track.id, seed); }

} // namespace kalvane

Q_DECLARE_METATYPE(kalvane::TrackInfo)
Q_DECLARE_METATYPE(kalvane::SubtitleTrack)
