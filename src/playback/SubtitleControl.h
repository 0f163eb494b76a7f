#pragma once

#include "playback/SubtitleLoader.h"

#include <QObject>
#include <QString>

namespace kalvane {

// What the player controls need of the subtitle manager beyond playback's
// own use: its published state, loading a listed track, the file dialog and
// the drop. The manager implements it; tests of the controls use a fake.
//
// The object behind it (`subtitleObject()`) notifies through the signals
// isEnabledChanged(), isLoadedChanged(), currentSubtitleChanged(),
// availableTracksChanged() and currentEmbeddedTrackChanged().
class SubtitleControl : public SubtitleLoader
{
public:
    virtual QObject *subtitleObject() = 0;

    virtual bool isEnabled() const = 0;
    virtual void setEnabled(bool enabled) = 0;
    // A subtitle file is loaded.
    virtual bool isLoaded() const = 0;
    // The loaded file's name and language code (empty when none is loaded).
    virtual bool hasCurrentSubtitle() const = 0;
    virtual QString currentFileName() const = 0;
    virtual QString currentLanguageCode() const = 0;
    virtual QList<SubtitleTrack> availableTracks() const = 0;
    // The manager's copy of the embedded track shown; it follows the player
    // later, on the main thread.
    virtual std::optional<SubtitleTrack> currentEmbeddedTrack() const = 0;

    virtual QCoro::Task<bool> loadTrack(SubtitleTrack track) = 0;
    // Drops the file subtitle and the track list whatever embedded track the
    // manager still believes is shown.
    virtual void unloadFile() = 0;
    // Asks whoever owns the file dialog to show it.
    virtual void openSubtitleFilePanel() = 0;
};

} // namespace kalvane
