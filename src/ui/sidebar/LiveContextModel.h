#pragma once

#include "model/EPGProgram.h"

#include <QHash>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <QUuid>
#include <optional>

namespace kalvane {

class Clock;
class EPGService;
class SourceManager;

// What the context panel shows for a channel: the programme on air now with
// its end and progress, and the one that follows it.
class LiveContextModel : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool hasCurrent READ hasCurrent NOTIFY changed)
    Q_PROPERTY(QString currentTitle READ currentTitle NOTIFY changed)
    Q_PROPERTY(QString currentEndText READ currentEndText NOTIFY changed)
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(bool hasNext READ hasNext NOTIFY changed)
    Q_PROPERTY(QString nextTitle READ nextTitle NOTIFY changed)
    Q_PROPERTY(QString nextStartText READ nextStartText NOTIFY changed)
public:
    LiveContextModel(SourceManager *sources, EPGService *epg, Clock *clock, QObject *parent = nullptr);

    void setChannelId(const std::optional<QUuid> &id);
    // Takes the clock again: the programme on air and its progress.
    void refreshTime();

    bool hasCurrent() const { return m_current.has_value(); }
    std::optional<EPGProgram> currentProgram() const { return m_current; }
    std::optional<EPGProgram> nextProgram() const { return m_next; }
    QString currentTitle() const { return m_current ? m_current->title : QString(); }
    QString currentEndText() const;
    double progress() const { return m_progress; }
    bool hasNext() const { return m_next.has_value(); }
    QString nextTitle() const { return m_next ? m_next->title : QString(); }
    QString nextStartText() const;
    // "HH:mm" in the system's time zone.
    static QString clockText(const QDateTime &t);

signals:
    void changed();
    void progressChanged();

private:
    void reloadPrograms();
    void rebuildIndex();

    SourceManager *m_sources;
    EPGService *m_epg;
    Clock *m_clock;
    std::optional<QUuid> m_channelId;
    // First row of each channel id in the source's list, kept as it grows.
    QHash<QUuid, int> m_rowById;
    bool m_indexStale = true;
    bool m_channelFound = false;
    QList<EPGProgram> m_programs; // of the channel, by start
    std::optional<EPGProgram> m_current;
    std::optional<EPGProgram> m_next;
    double m_progress = 0;
};

} // namespace kalvane
