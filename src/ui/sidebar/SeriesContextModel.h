#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <QString>
#include <optional>

namespace kalvane {

// What the context panel shows for an episode: the series, the episode with
// how far it has got, and the title of the next one.
class SeriesContextModel : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QString seriesTitle READ seriesTitle NOTIFY changed)
    Q_PROPERTY(bool hasEpisode READ hasEpisode NOTIFY changed)
    Q_PROPERTY(QString episodeTitle READ episodeTitle NOTIFY changed)
    Q_PROPERTY(bool hasNext READ hasNext NOTIFY changed)
    Q_PROPERTY(QString nextTitle READ nextTitle NOTIFY changed)
    Q_PROPERTY(bool showProgress READ showProgress NOTIFY playbackChanged)
    Q_PROPERTY(double position READ position NOTIFY playbackChanged)
    // Only with an episode row to show it in.
    Q_PROPERTY(QString percentText READ percentText NOTIFY playbackChanged)
public:
    using QObject::QObject;

    void setTitles(const std::optional<QString> &series, const std::optional<QString> &episode,
                   const std::optional<QString> &next);
    void setPlayback(bool isVOD, double position);

    QString seriesTitle() const { return m_series.value_or(QString()); }
    bool hasEpisode() const { return m_episode.has_value(); }
    QString episodeTitle() const { return m_episode.value_or(QString()); }
    bool hasNext() const { return m_next.has_value(); }
    QString nextTitle() const { return m_next.value_or(QString()); }
    bool showProgress() const { return m_isVOD; }
    double position() const { return m_position; }
    QString percentText() const;

signals:
    void changed();
    void playbackChanged();

private:
    std::optional<QString> m_series;
    std::optional<QString> m_episode;
    std::optional<QString> m_next;
    bool m_isVOD = false;
    double m_position = 0;
};

} // namespace kalvane
