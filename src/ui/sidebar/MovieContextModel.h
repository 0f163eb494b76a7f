#pragma once

#include "model/Movie.h"

#include <QHash>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <QPointer>
#include <optional>

namespace kalvane {

class EnrichmentLookup;
class SourceManager;

// What the context panel shows for a movie: the catalogue movie of the
// playing title (the first with that title), its rating, year, genres and
// plot, and how far playback has got.
class MovieContextModel : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString ratingText READ ratingText NOTIFY changed)  // empty: no star
    Q_PROPERTY(QString yearText READ yearText NOTIFY changed)
    Q_PROPERTY(QString genresText READ genresText NOTIFY changed)
    Q_PROPERTY(QString plot READ plot NOTIFY changed)
    Q_PROPERTY(bool showProgress READ showProgress NOTIFY playbackChanged)
    Q_PROPERTY(double position READ position NOTIFY playbackChanged)
    Q_PROPERTY(QString percentText READ percentText NOTIFY playbackChanged)
public:
    MovieContextModel(SourceManager *sources, EnrichmentLookup *enrichment, QObject *parent = nullptr);

    void setTitle(const std::optional<QString> &title);
    void setPlayback(bool isVOD, double position);

    std::optional<Movie> matchedMovie() const { return m_movie; }
    QString title() const;
    QString ratingText() const;
    QString yearText() const;
    QString genresText() const;
    QString plot() const;
    bool showProgress() const { return m_isVOD; }
    double position() const { return m_position; }
    QString percentText() const;

signals:
    void changed();
    void playbackChanged();

private:
    void rematch();
    void rebuildIndex();

    SourceManager *m_sources;
    QPointer<EnrichmentLookup> m_enrichment;
    std::optional<QString> m_title;
    std::optional<Movie> m_movie;
    // First row of each title in the catalogue, kept as it grows.
    QHash<QString, int> m_rowByTitle;
    bool m_indexStale = true;
    bool m_isVOD = false;
    double m_position = 0;
};

} // namespace kalvane
