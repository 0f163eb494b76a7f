#pragma once

#include "cast/CastDevice.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QUrl>
#include <QCoro/QCoroTask>
#include <functional>
#include <optional>

#include <QNetworkAccessManager>
class QTimer;

namespace kalvane {

class CastRendererSink;
class RendererDiscovery;
class SsdpDiscovery;

// The one casting controller: a list model of the devices found (libVLC
// renderers and SSDP renderers) plus the scan and cast state the cast views
// read. Everything it publishes changes on the main thread.
class CastManager : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(bool isScanning READ isScanning NOTIFY isScanningChanged)
    Q_PROPERTY(bool isCasting READ isCasting NOTIFY isCastingChanged)
    Q_PROPERTY(QString scanStatus READ scanStatus NOTIFY scanStatusChanged)
    Q_PROPERTY(int count READ count NOTIFY availableDevicesChanged)
    Q_PROPERTY(bool hasSelectedDevice READ hasSelectedDevice NOTIFY selectedDeviceChanged)
    Q_PROPERTY(QString selectedDeviceId READ selectedDeviceId NOTIFY selectedDeviceChanged)
    Q_PROPERTY(QString selectedDeviceName READ selectedDeviceName NOTIFY selectedDeviceChanged)
    Q_PROPERTY(QString selectedDeviceIconName READ selectedDeviceIconName NOTIFY selectedDeviceChanged)
    // AirPlay has no receiver path on this platform: the entry stays hidden.
    Q_PROPERTY(bool airPlayAvailable READ airPlayAvailable CONSTANT)

public:
    enum Role { IdRole = Qt::UserRole + 1, NameRole, TypeLabelRole, IconNameRole, IsSelectedRole };

    struct Collaborators
    {
        SsdpDiscovery *ssdp = nullptr;           // adopted (parented to the manager)
        RendererDiscovery *renderers = nullptr;  // adopted; none: no Chromecast discovery
        QNetworkAccessManager *network = nullptr; // not owned
        std::function<QUrl()> currentUrl;        // the stream that plays (empty: none)
        CastRendererSink *sink = nullptr;        // not owned
        double timeScale = 1.0;                  // scales every wait and deadline
    };

    static constexpr int kScanWindowMs = 10000;
    static constexpr int kPollCount = 60;
    // While casting to a DLNA renderer it is asked for its state this often;
    // this many unanswered asks in a row end the cast.
    static constexpr int kWatchIntervalMs = 5000;
    static constexpr int kWatchMisses = 3;

    explicit CastManager(Collaborators collaborators, QObject *parent = nullptr);
    ~CastManager() override;

    // --- list model -----------------------------------------------------
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // --- published state ------------------------------------------------
    QList<CastDevice> availableDevices() const { return m_devices; }
    std::optional<CastDevice> selectedDevice() const { return m_selected; }
    bool isScanning() const { return m_isScanning; }
    bool isCasting() const { return m_isCasting; }
    QString scanStatus() const { return m_scanStatus; }
    int count() const { return int(m_devices.size()); }
    bool hasSelectedDevice() const { return m_selected.has_value(); }
    QString selectedDeviceId() const { return m_selected ? m_selected->id : QString(); }
    QString selectedDeviceName() const { return m_selected ? m_selected->name : QString(); }
    QString selectedDeviceIconName() const { return m_selected ? m_selected->iconName() : QString(); }
    bool airPlayAvailable() const { return false; }

    // --- operations (main thread) ----------------------------------------
    Q_INVOKABLE void startScanning();
    Q_INVOKABLE void stopScanning();
    void castTo(const CastDevice &device);
    // The list's row click: cast to the device with this id.
    Q_INVOKABLE void castToId(const QString &id);
    Q_INVOKABLE void stopCasting();
    // No display-settings pane to open on this platform.
    Q_INVOKABLE void openDisplaySettings() {}

    // --- discovery results (main thread) ---------------------------------
    void finishScan();
    void addOrUpdateDLNADevice(const QString &id, const QString &location, const QString &name);
    void rendererAdded(void *item, const QString &name);
    void rendererRemoved(void *item, const QString &name);
    void castFailed(const DLNAError &error);

    // --- AVTransport control ----------------------------------------------
    struct Resolved
    {
        QString controlUrl;          // empty on failure
        std::optional<DLNAError> error;
    };
    QCoro::Task<Resolved> resolveAVTransportURL(QString location, CastDevice device);
    // Null on HTTP 200.
    QCoro::Task<std::optional<DLNAError>> sendSOAP(QString controlUrl, QString action, QByteArray envelope);
    QCoro::Task<std::optional<DLNAError>> setAVTransportURI(QString controlUrl, QString streamUrl);
    enum class PollOutcome { playing, didNotStart, cancelled };
    QCoro::Task<PollOutcome> pollTransportState(QString controlUrl, quint64 generation);

signals:
    void isScanningChanged();
    void isCastingChanged();
    void scanStatusChanged();
    void availableDevicesChanged();
    void selectedDeviceChanged();
    // A DLNA cast sequence ended (after its state was published).
    void castSequenceEnded(bool succeeded);
    // A DLNA stop sequence ended.
    void stopSequenceEnded(bool succeeded);

private:
    QCoro::Task<> castToDLNA(CastDevice device, quint64 generation);
    QCoro::Task<> stopDLNA(CastDevice device);
    // Names a renderer after the friendlyName of its description.
    QCoro::Task<> fetchFriendlyName(QString id, QString location);
    // Ends the cast when the renderer stops answering.
    QCoro::Task<> watchRenderer(QString controlUrl, quint64 generation);
    void castLost();
    void setScanning(bool value);
    void setCasting(bool value);
    void setScanStatus(const QString &text);
    // "Found: <name>" for a device that was just added, unless the line
    // already says something newer (a summary, a cast).
    void announceFound(const QString &id);
    void setSelected(std::optional<CastDevice> device);
    void clearDevices();
    void dropRendererHold(void *item);
    int scaled(int ms) const;
    bool isCurrent(quint64 generation) const { return generation == m_castGeneration; }

    Collaborators m_c;
    QPointer<SsdpDiscovery> m_ssdp;
    QPointer<RendererDiscovery> m_renderers;
    QPointer<QNetworkAccessManager> m_network;
    QTimer *m_scanTimer = nullptr;

    QList<CastDevice> m_devices;
    std::optional<CastDevice> m_selected;
    bool m_isScanning = false;
    bool m_isCasting = false;
    QString m_scanStatus;
    bool m_statusTakesFound = true; // empty, searching or a "Found:" line
    // Rises with every cast and stop: an older DLNA sequence ends silently.
    quint64 m_castGeneration = 0;
};

} // namespace kalvane
