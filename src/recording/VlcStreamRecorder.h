#pragma once

#include "recording/StreamRecorder.h"
#include "recording/TsLanguages.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <atomic>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
struct libvlc_instance_t;
struct libvlc_media_player_t;
struct libvlc_media_t;

namespace kalvane {

class VlcWorker;

// A second, invisible libVLC media player whose stream output writes the
// source into a file (MPEG-TS). Made on the engine's instance; stopped and
// released on the engine's ordered worker. An HTTP source is first read
// briefly for the languages of its audio, which the writer would otherwise
// lose: a transport stream's programme map, or for an HLS playlist its first
// variant's audio renditions and its first segment's map.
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
    // its own, each request for at most `timeoutMs` (0: none).
    void setLanguageProbe(int timeoutMs = 1000);

private:
    struct Bridge;
    enum class Stage { Source, Variant, Segment };
    void onEvent(int type);
    void checkData();
    void fetch(const QUrl &url, Stage stage);
    void onProbeData();
    void finishProbe();
    void advance(Stage stage, const QByteArray &bytes, const QUrl &url);
    void hlsLanguagesKnown(const QStringList &languages);
    void startIdProbe(const QStringList &wanted);
    void pollIdProbe();
    void finishIdProbe();
    void releaseIdProbe();
    void retire(libvlc_media_player_t *player, std::shared_ptr<Bridge> bridge);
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
    Stage m_stage = Stage::Source;
    QByteArray m_probeBytes;
    QTimer m_probeTimer;
    QStringList m_renditionLanguages;
    // A player that only opens an HLS source to learn the ids libVLC gives
    // its streams, so that each language can be set on the right one.
    libvlc_media_player_t *m_idPlayer = nullptr;
    libvlc_media_t *m_idMedia = nullptr;
    QStringList m_wanted;
    QTimer m_idPoll;
    QElapsedTimer m_idClock;
    QString m_idSnapshot;
    int m_idSteadyPolls = 0;
    bool m_done = false;
};

} // namespace kalvane
