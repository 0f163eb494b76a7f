#pragma once

#include "model/UrlText.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <optional>

namespace kalvane {

enum class StreamType { live, vod, series };
enum class Resolution { sd, hd, fhd, uhd, qhd };
enum class CatchupType { stalker, flussonic, nimble, xtream };

QString toText(StreamType t);
QString toText(Resolution r);
QString toText(CatchupType t);
std::optional<StreamType> streamTypeFromText(const QString &text);
std::optional<Resolution> resolutionFromText(const QString &text);
std::optional<CatchupType> catchupTypeFromText(const QString &text);

// A live channel. Built once per load; only streamURL and isFavorite change later.
struct Channel
{
    QUuid id;
    QString name;
    std::optional<UrlText> logoURL;
    UrlText streamURL;
    QString category;
    std::optional<QString> epgId;
    std::optional<QString> originalCmd;
    std::optional<QString> streamId;
    std::optional<QString> country;
    std::optional<QString> language;
    bool isHD = false;
    std::optional<QString> groupId;
    std::optional<QString> groupName;
    std::optional<StreamType> streamType;
    std::optional<qint64> bitrate;
    std::optional<Resolution> resolution;
    bool catchupSupported = false;
    std::optional<qint64> catchupDays;
    std::optional<CatchupType> catchupType;
    std::optional<QString> containerExtension;
    std::optional<QUrl> previewURL;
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
