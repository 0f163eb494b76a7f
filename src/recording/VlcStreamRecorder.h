#pragma once

#include "recording/StreamRecorder.h"

#include <QPointer>
#include <QTimer>
#include <atomic>
#include <memory>

struct libvlc_instance_t;
struct libvlc_media_player_t;

namespace kalvane {

class VlcWorker;

// A second, invisible libVLC media player whose stream output writes the
// source into a file (MPEG-TS). Made on the engine's instance; stopped and
// released on the engine's ordered worker.
class VlcStreamRecorder final : public StreamRecorder
{
    Q_OBJECT
public:
    // noDataMs: the file must have grown by then, or the recording fails.
    VlcStreamRecorder(libvlc_instance_t *instance, VlcWorker *worker, int noDataMs = 10000,
                      QObject *parent = nullptr);
    ~VlcStreamRecorder() override;

    void start(const QUrl &source, const QString &path) override;
    void stop() override;

private:
    struct Bridge;
    void onEvent(int type);
    void checkData();

    libvlc_instance_t *m_instance = nullptr;
    VlcWorker *m_worker = nullptr;
    libvlc_media_player_t *m_player = nullptr;
    std::shared_ptr<Bridge> m_bridge;
    QTimer m_noData;
    QString m_path;
    bool m_done = false;
};

} // namespace kalvane
