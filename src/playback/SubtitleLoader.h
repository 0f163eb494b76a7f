#pragma once

#include "playback/TrackTypes.h"

#include <QList>
#include <QUrl>
#include <QCoro/QCoroTask>
#include <optional>

namespace kalvane {

// What playback needs of the subtitle manager: the clock, clears, and the
// lookup and loading of subtitle files. The manager implements it; tests of
// the player controller can use the real one or a fake.
class SubtitleLoader
{
public:
    virtual ~SubtitleLoader() = default;

    // Publishes the cue for a playback time in seconds.
    virtual void update(double seconds) = 0;
    // Follows the engine's choice of embedded stream (-1: none).
    virtual void selectEmbeddedTrack(int index) = 0;
    // Drops the file subtitle and the track list (none: the caller's choice
    // of "no file").
    virtual void clearSubtitle(const std::optional<SubtitleTrack> &track = std::nullopt) = 0;
    // Subtitle files that belong to a video; publishes nothing.
    virtual QCoro::Task<QList<SubtitleTrack>> discoverLocalSubtitles(QUrl videoURL) = 0;
    // Loads, decodes, parses and applies a file; true when it was applied.
    virtual QCoro::Task<bool> loadSubtitle(QUrl fileURL) = 0;
};

} // namespace kalvane
