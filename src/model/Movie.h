#pragma once

#include "model/UrlText.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>
#include <optional>

namespace kalvane {

// One video-on-demand title. duration is in minutes. A catalogue holds tens
// of thousands: the addresses are kept as text and parsed where used.
struct Movie
{
    QUuid id;
    QString title;
    std::optional<UrlText> posterURL;
    QString description;
    std::optional<qint64> year;
    std::optional<double> rating;
    std::optional<qint64> duration;
    QStringList genres;
    UrlText videoURL;
    std::optional<QString> originalCmd;
    std::optional<QString> categoryId;
    std::optional<QString> categoryName;
    std::optional<qint64> tmdbId;
    std::optional<QString> streamId;
    bool isFavorite = false;

    friend bool operator==(const Movie &a, const Movie &b);
};

struct Episode
{
    QUuid id;
    qint64 number = 0;
    QString title;
    QString description;
    std::optional<QUrl> thumbnailURL;
    std::optional<qint64> duration;
    QUrl videoURL;
    QString fileId;
    std::optional<QString> episodeId;
    std::optional<qint64> seriesId;
    std::optional<qint64> seasonNumber;
    std::optional<qint64> episodeNumber;
    std::optional<QString> cmd;

    friend bool operator==(const Episode &a, const Episode &b);
};

struct Season
{
    QUuid id;
    qint64 number = 0;
    std::optional<QString> name;
    QList<Episode> episodes;

    friend bool operator==(const Season &a, const Season &b);
};

// Note: categoryName comes before categoryId here, unlike Movie. Addresses
// are kept as text, as a movie's are.
struct Series
{
    QUuid id;
    QString title;
    std::optional<UrlText> posterURL;
    std::optional<UrlText> backdropURL;
    QString description;
    std::optional<qint64> year;
    std::optional<double> rating;
    QStringList genres;
    QList<Season> seasons;
    std::optional<qint64> seriesId;
    std::optional<QString> categoryName;
    std::optional<QString> categoryId;
    bool isFavorite = false;

    friend bool operator==(const Series &a, const Series &b);
};

} // namespace kalvane
