#pragma once

#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <functional>

namespace kalvane {

// One ordered worker thread for the libVLC calls that block (stop, release).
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
        m_thread.quit();
        m_thread.wait();
    }
    VlcWorker(const VlcWorker &) = delete;
    VlcWorker &operator=(const VlcWorker &) = delete;

    void post(std::function<void()> job)
    {
        QMetaObject::invokeMethod(&m_context, std::move(job), Qt::QueuedConnection);
    }

private:
    QThread m_thread;
    QObject m_context;
};

} // namespace kalvane
