/*
 * Gives tests a scripted recorder and a notifier that keeps what is posted, so code using them
 * runs without libVLC. Recorders given the same Log share its counters and lists, which outlast
 * any one recorder. The test then plays the stream's part by calling fail() or end().
 */
#pragma once

#include "app/Notifier.h"
#include "recording/StreamRecorder.h"

#include <QFile>
#include <QList>
#include <QPointer>

namespace kalvane::test {

// A recorder that writes a few bytes on start (or none) and reports what the
// test tells it to.
class FakeRecorder final : public StreamRecorder
{
    Q_OBJECT
public:
    struct Log
    {
        int started = 0;
        int stopped = 0;
        QList<QUrl> sources;
        QList<QString> paths;
        // A QPointer turns null once its recorder is deleted, so check it before use.
        QList<QPointer<FakeRecorder>> live;
    };

    FakeRecorder(Log *log, bool writeData) : m_log(log), m_writeData(writeData) {}

    void start(const QUrl &source, const QString &path) override
    {
        ++m_log->started;
        m_log->sources.append(source);
        m_log->paths.append(path);
        m_log->live.append(this);
        if (m_writeData) {
            QFile f(path);
            if (f.open(QIODevice::WriteOnly))
                f.write("G-recorded-bytes");
        }
    }
    void stop() override
    {
        // Repeated stops count once per recorder.
        if (!m_stopped) {
            m_stopped = true;
            ++m_log->stopped;
        }
    }
    bool isStopped() const { return m_stopped; }
    void fail(const QString &reason) { emit failed(reason); }
    void end() { emit ended(); }

private:
    // Not owned: the test's Log must outlive the recorder.
    Log *m_log;
    bool m_writeData;
    bool m_stopped = false;
};

class FakeNotifier final : public Notifier
{
    Q_OBJECT
public:
    QList<Notification> posted;
    void post(const Notification &n) override { posted.append(n); }
};

} // namespace kalvane::test
