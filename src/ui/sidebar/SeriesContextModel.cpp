/*
 * Keeps the titles and the playback position of the episode shown, and signals only when a value
 * set differs from the one held.
 */
#include "ui/sidebar/SeriesContextModel.h"

#include "ui/sidebar/PlaybackBar.h"

namespace kalvane {

void SeriesContextModel::setTitles(const std::optional<QString> &series, const std::optional<QString> &episode,
                                   const std::optional<QString> &next)
{
    if (series == m_series && episode == m_episode && next == m_next)
        return;
    // percentText() is empty without an episode, so its signal must also fire when an episode
    // appears or goes. Going from one episode to another does not affect it.
    const bool episodeChanged = episode.has_value() != m_episode.has_value();
    m_series = series;
    m_episode = episode;
    m_next = next;
    emit changed();
    if (episodeChanged)
        emit playbackChanged();
}

void SeriesContextModel::setPlayback(bool isVOD, double position)
{
    if (isVOD == m_isVOD && position == m_position)
        return;
    m_isVOD = isVOD;
    m_position = position;
    emit playbackChanged();
}

QString SeriesContextModel::percentText() const
{
    return m_episode ? playbackPercentText(m_isVOD, m_position) : QString();
}

} // namespace kalvane
