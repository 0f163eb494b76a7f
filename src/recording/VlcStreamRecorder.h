#pragma once

#include "recording/StreamRecorder.h"
#include "recording/TsLanguages.h"

#include <QPointer>
#include <QTimer>
#include <atomic>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
struct libvlc_instance_t;
struct libvlc_media_player_t;

namespace kalvane {

class VlcWorker;

// A second, invisible libVLC media player whose stream output writes the
// source into a file (MPEG-TS). Made on the engine's instance; stopped and
// released on the engine's ordered worker. An HTTP transport stream is first
// read briefly for the languages of its streams, which the writer would
// otherwise lose.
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

    // The brief read of the source's stream languages, on a connection of
    // its own, for at most `timeoutMs` (0: none).
    void setLanguageProbe(int timeoutMs = 1000);

private:
    struct Bridge;
    void onEvent(int type);
    void checkData();
    void probeLanguages();
    void finishProbe();
    void launch(const QList<TsStreamLanguage> &languages);

    libvlc_instance_t *m_instance = nullptr;
    VlcWorker *m_worker = nullptr;
    libvlc_media_player_t *m_player = nullptr;
    std::shared_ptr<Bridge> m_bridge;
    QTimer m_noData;
    QUrl m_source;
    QString m_path;
    QNetworkAccessManager *m_network = nullptr;
    int m_probeTimeoutMs = 0;
    QPointer<QNetworkReply> m_probe;
    QByteArray m_probeBytes;
    QTimer m_probeTimer;
    bool m_done = false;
};

} // namespace kalvane
