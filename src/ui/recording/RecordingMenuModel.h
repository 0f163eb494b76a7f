#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace kalvane {

class PlayerViewModel;
class RecordingManager;
class ScheduledRecordingManager;

// What the recording menu shows and does: start or stop recording what
// plays, the current channel for the quick schedule, the upcoming count.
class RecordingMenuModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isRecording READ isRecording NOTIFY changed)
    Q_PROPERTY(bool hasChannel READ hasChannel NOTIFY changed)
    Q_PROPERTY(QString channelId READ channelId NOTIFY changed)
    Q_PROPERTY(QString channelName READ channelName NOTIFY changed)
    Q_PROPERTY(QString channelURL READ channelURL NOTIFY changed)
    Q_PROPERTY(int upcomingCount READ upcomingCount NOTIFY changed)
    // Its own signal: it ticks each second, and the others need not be re-read.
    Q_PROPERTY(QString durationText READ durationText NOTIFY durationChanged)
    // The real recordings folder, the home folder written "~".
    Q_PROPERTY(QString folderText READ folderText CONSTANT)

public:
    explicit RecordingMenuModel(QObject *parent = nullptr);
    RecordingMenuModel(RecordingManager *recording, ScheduledRecordingManager *scheduled, PlayerViewModel *player,
                       QObject *parent = nullptr);

    bool isRecording() const;
    bool hasChannel() const;
    QString channelId() const;
    QString channelName() const;
    QString channelURL() const;
    int upcomingCount() const;
    QString durationText() const;
    QString folderText() const;

    Q_INVOKABLE void toggleRecording();
    Q_INVOKABLE void openRecordingsFolder();

signals:
    void changed();
    void durationChanged();

private:
    QPointer<RecordingManager> m_recording;
    QPointer<ScheduledRecordingManager> m_scheduled;
    QPointer<PlayerViewModel> m_player;
};

} // namespace kalvane
