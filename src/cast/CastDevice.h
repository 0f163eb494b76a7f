#pragma once

#include <QMetaType>
#include <QString>
#include <QStringList>

namespace kalvane {

enum class CastDeviceType { chromecast, airplay, dlna, unknown };

// The label shown under a device's name ("Chromecast", "AirPlay",
// "DLNA/UPnP", "Media Renderer").
QString castDeviceTypeRawValue(CastDeviceType type);
// Exactly the four labels (case-sensitive); anything else gives false.
bool castDeviceTypeFromRawValue(const QString &text, CastDeviceType *type);

// One device that can play the current stream. Identified by `id` alone.
struct CastDevice
{
    QString id;
    QString name;
    CastDeviceType type = CastDeviceType::unknown;
    QString url;              // DLNA: first description URL; empty: none
    QStringList allLocations; // DLNA: every distinct description URL, in order
    // libVLC renderer item (held by the renderer discovery while listed).
    void *vlcRenderer = nullptr;

    bool hasUrl() const { return !url.isEmpty(); }
    bool operator==(const CastDevice &other) const { return id == other.id; }

    // The symbol the list shows for the device.
    QString iconName() const;
    // The description URL to try first (empty: none).
    QString bestLocation() const;
};

// Why a DLNA cast failed; description() is what follows "Cast failed: ".
class DLNAError
{
public:
    enum class Kind { soapError, invalidURL, invalidResponse, noStreamURL, avTransportNotFound,
                      didNotStartPlaying, network };

    static DLNAError soapError(int status) { return DLNAError(Kind::soapError, status); }
    static DLNAError invalidURL() { return DLNAError(Kind::invalidURL); }
    static DLNAError invalidResponse() { return DLNAError(Kind::invalidResponse); }
    static DLNAError noStreamURL() { return DLNAError(Kind::noStreamURL); }
    static DLNAError avTransportNotFound() { return DLNAError(Kind::avTransportNotFound); }
    static DLNAError didNotStartPlaying() { return DLNAError(Kind::didNotStartPlaying); }
    // A transport failure, described by the network layer.
    static DLNAError network(const QString &text) { return DLNAError(Kind::network, 0, text); }

    Kind kind() const { return m_kind; }
    int statusCode() const { return m_status; }
    QString errorDescription() const;

private:
    explicit DLNAError(Kind kind, int status = 0, QString text = {})
        : m_kind(kind), m_status(status), m_text(std::move(text)) {}
    Kind m_kind;
    int m_status = 0;
    QString m_text;
};

} // namespace kalvane

Q_DECLARE_METATYPE(kalvane::CastDevice)
