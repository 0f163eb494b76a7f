#pragma once

#include "model/OptionalText.h"
#include "model/UrlText.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <optional>

namespace kalvane {

enum class StreamType : quint8 { live, vod, series };
enum class Resolution : quint8 { sd, hd, fhd, uhd, qhd };
enum class CatchupType : quint8 { stalker, flussonic, nimble, xtream };

QString toText(StreamType t);
QString toText(Resolution r);
QString toText(CatchupType t);
std::optional<StreamType> streamTypeFromText(const QString &text);
std::optional<Resolution> resolutionFromText(const QString &text);
std::optional<CatchupType> catchupTypeFromText(const QString &text);

// A live channel. Built once per load; only streamURL and isFavorite change later.
// Big lists hold a hundred thousand of these: the small members sit together
// at the end so that they share one word.
struct Channel
{
    QUuid id;
    QString name;
    std::optional<UrlText> logoURL;
    UrlText streamURL;
    QString category;
    std::optional<QString> epgId;
    std::optional<QString> streamId;
    // Most channels lack these, or share them with their category.
    OptionalText originalCmd;
    OptionalText country;
    OptionalText language;
    OptionalText groupId;
    OptionalText groupName;
    OptionalText containerExtension;
    std::optional<qint64> bitrate;
    std::optional<qint64> catchupDays;
    std::optional<QUrl> previewURL;
    std::optional<StreamType> streamType;
    std::optional<Resolution> resolution;
    std::optional<CatchupType> catchupType;
    bool isHD = false;
    bool catchupSupported = false;
    bool isFavorite = false;

    friend bool operator==(const Channel &a, const Channel &b);
};

// A named list of channels; channels may be rewritten to update favourite flags.
struct Category
{
    QUuid id;
    QString name;
    QString icon;
    QList<Channel> channels;

    friend bool operator==(const Category &a, const Category &b);
};

} // namespace kalvane
