#pragma once

#include "model/Channel.h"
#include "model/Movie.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

namespace kalvane {

class ParentalControl;
class SourceManager;

// Which catalogue items parental control keeps out of reach right now: those
// of a blocked category while the control is locked, unless that category was
// opened by PIN in this session. Lists leave such items out; a play of one
// asks for the PIN of its category first.
class ContentLock : public QObject
{
    Q_OBJECT
public:
    ContentLock(ParentalControl *parental, SourceManager *sources, QObject *parent = nullptr);

    // Nothing can be locked now (control off, no PIN, or unlocked as a whole).
    bool isIdle() const;

    bool isChannelLocked(const Channel &channel) const;
    bool isMovieLocked(const Movie &movie) const;
    bool isSeriesLocked(const Series &series) const;
    // A movie ("vod") or series ("series") category by id and name, as a
    // resume point remembers it.
    bool isCategoryLocked(const QString &kind, const QString &id, const QString &name) const;

    // Runs `action` at once when the item is open; otherwise shows the PIN
    // overlay for its category and runs it after a right PIN (never on cancel).
    void openChannel(const Channel &channel, std::function<void()> action);
    void openMovie(const Movie &movie, std::function<void()> action);
    void openSeries(const Series &series, std::function<void()> action);

signals:
    // The answers above may have changed.
    void changed();

private:
    // A category as the sidebar asks about it: its unlock key and its name.
    struct Target
    {
        QString key;
        QString name;
    };
    Target liveTarget(const QString &categoryName) const;
    Target vodTarget(const std::optional<QString> &id, const std::optional<QString> &name) const;
    Target seriesTarget(const std::optional<QString> &id, const std::optional<QString> &name) const;
    bool liveLocked(const Target &t) const;
    bool vodLocked(const Target &t) const;
    bool seriesLocked(const Target &t) const;
    void open(bool locked, const Target &t, std::function<void()> action);
    void forget();

    QPointer<ParentalControl> m_parental;
    QPointer<SourceManager> m_sources;
    // Answers per category, until the control or the category lists change.
    mutable QHash<QString, bool> m_live;
    mutable QHash<QString, bool> m_vod;
    mutable QHash<QString, bool> m_series;
};

} // namespace kalvane
