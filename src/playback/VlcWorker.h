#pragma once

#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <QTimer>
#include <functional>

namespace kalvane {

// One ordered worker thread for the libVLC calls that block (stop, release),
// and for the start of a media that follows such a stop.
// Jobs run one after the other in the order they were posted; destroying the
// worker waits for the jobs already posted.
class VlcWorker
{
public:
    VlcWorker()
    {
        m_thread.setObjectName(QStringLiteral("libvlc-worker"));
        m_thread.start();
        m_context.moveToThread(&m_thread);
    }
    ~VlcWorker()
    {
        // Quit as a job of its own: a plain quit ends the thread's loop
        // without the jobs still queued, and the engine's release is one.
        QMetaObject::invokeMethod(&m_context, [thread = &m_thread] { thread->quit(); }, Qt::QueuedConnection);
        m_thread.wait();
    }
    VlcWorker(const VlcWorker &) = delete;
    VlcWorker &operator=(const VlcWorker &) = delete;

    void post(std::function<void()> job)
    {
        QMetaObject::invokeMethod(&m_context, std::move(job), Qt::QueuedConnection);
    }

    // Runs `job` here `ms` from now, in order with the jobs posted by then.
    // This loop has nothing else to do, so a precise timer fires on time,
    // unlike one on a main thread that is busy drawing.
    void postDelayed(int ms, std::function<void()> job)
    {
        post([this, ms, job = std::move(job)]() mutable {
            QTimer::singleShot(ms, Qt::PreciseTimer, &m_context, std::move(job));
        });
    }

private:
    QThread m_thread;
    QObject m_context;
};

} // namespace kalvane
