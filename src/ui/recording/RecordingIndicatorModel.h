#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

namespace kalvane {

class LanguageManager;
class RecordingManager;
class ScheduledRecordingManager;

// What the REC badge shows wherever it is placed: whether anything records
// (the instant recording or a scheduled one), the badge's text, and for a
// while the reason an instant recording failed. Also the question the app
// asks before quitting while something records.
class RecordingIndicatorModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isRecording READ isRecording NOTIFY changed)
    Q_PROPERTY(QString badgeText READ badgeText NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorChanged)
    Q_PROPERTY(QString quitQuestion READ quitQuestion NOTIFY changed)

public:
    static constexpr int errorShownMs = 8000;

    explicit RecordingIndicatorModel(QObject *parent = nullptr);
    RecordingIndicatorModel(RecordingManager *recording, ScheduledRecordingManager *scheduled,
                            LanguageManager *language, QObject *parent = nullptr);

    bool isRecording() const;
    // "REC 01:15" for the instant recording, else "REC" (or "REC 2" for
    // several scheduled ones).
    QString badgeText() const;
    QString errorText() const { return m_error; }
    // The text of the quit confirmation: how many recordings stop.
    QString quitQuestion() const;
    int runningCount() const;

    Q_INVOKABLE void dismissError();
    // Stops every recording (the user's stop), so each file is finished.
    Q_INVOKABLE void stopAll();
    // stopAll, then quits once libVLC has closed the files.
    Q_INVOKABLE void stopAllAndQuit();
    void setErrorShownMs(int ms) { m_errorTimer.setInterval(ms); }

signals:
    void changed();
    void errorChanged();

private:
    void onError();

    QPointer<RecordingManager> m_recording;
    QPointer<ScheduledRecordingManager> m_scheduled;
    QPointer<LanguageManager> m_language;
    QString m_error;
    QTimer m_errorTimer;
};

} // namespace kalvane
