#pragma once

#include "model/Channel.h"
#include "model/EPGProgram.h"
#include "ui/guide/GuideTime.h"

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace kalvane {

class GuidePlayer;

// The programme detail panel: status, progress and the watch, catch-up and
// record actions for one programme of one channel. Derived values read the
// clock when asked; `refresh()` asks views to read them again.
class ProgramDetailModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the guide screen")
    Q_PROPERTY(bool isOpen READ isOpen NOTIFY openChanged)
    Q_PROPERTY(bool isLoadingPlay READ isLoadingPlay NOTIFY changed)
    Q_PROPERTY(QString channelName READ channelName NOTIFY changed)
    Q_PROPERTY(QUrl logo READ logo NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString description READ description NOTIFY changed)
    Q_PROPERTY(QString category READ category NOTIFY changed)
    Q_PROPERTY(QString timeRangeText READ timeRangeText NOTIFY changed)
    Q_PROPERTY(QString durationText READ durationText NOTIFY changed)
    Q_PROPERTY(QString statusKey READ statusKey NOTIFY changed)
    Q_PROPERTY(QString statusRole READ statusRole NOTIFY changed)
    Q_PROPERTY(bool isLive READ isLive NOTIFY changed)
    Q_PROPERTY(bool canWatchCatchup READ canCatchup NOTIFY changed)
    Q_PROPERTY(bool canRecord READ canRecord NOTIFY changed)
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    Q_PROPERTY(int percent READ percent NOTIFY changed)
public:
    ProgramDetailModel(GuidePlayer *player, GuideTime time, QObject *parent = nullptr);

    void open(const EPGProgram &program, const Channel &channel);
    Q_INVOKABLE void close();
    Q_INVOKABLE void refresh() { emit changed(); }

    bool isOpen() const { return m_open; }
    bool isLoadingPlay() const { return m_loadingPlay; }
    const std::optional<EPGProgram> &program() const { return m_program; }
    const std::optional<Channel> &channel() const { return m_channel; }

    QString channelName() const { return m_channel ? m_channel->name : QString(); }
    QUrl logo() const;
    QString title() const { return m_program ? m_program->title : QString(); }
    QString description() const { return m_program ? m_program->description : QString(); }
    // Upper-cased; empty when the programme has none.
    QString category() const;
    QString timeRangeText() const;
    QString durationText() const { return m_program ? m_program->durationText() : QString(); }
    // "epg.status_live", "epg.status_catchup", "epg.status_ended", "epg.status_upcoming"
    QString statusKey() const;
    // "live", "catchup", "ended", "upcoming": the view picks red, orange, grey, blue.
    QString statusRole() const;
    bool isLive() const;
    bool canCatchup() const;
    bool canRecord() const;
    double progress() const;
    int percent() const { return wholePercent(progress()); }

    Q_INVOKABLE void watchLive();
    Q_INVOKABLE void watchCatchup();
    Q_INVOKABLE void record();

    void setCloseDelayMs(int ms) { m_closeDelayMs = ms; }

signals:
    void openChanged();
    void changed();
    void scheduleRequested();

private:
    void startPlay(bool catchup);

    GuidePlayer *m_player;
    GuideTime m_time;
    std::optional<EPGProgram> m_program;
    std::optional<Channel> m_channel;
    bool m_open = false;
    bool m_loadingPlay = false;
    quint64 m_panel = 0; // which opening of the panel is shown
    int m_closeDelayMs = 300;
};

} // namespace kalvane
