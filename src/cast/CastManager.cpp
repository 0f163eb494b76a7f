/*
 * Keeps the found cast devices as a Qt list model and runs the scan and cast state around it.
 * Discovery signals add and remove rows, a scan begins with an empty list and ends by timer or by
 * stopScanning, and castTo routes the chosen device by type to the sink or to the DLNA sequence. A
 * generation number, raised by each cast, stop and loss, lets a DLNA sequence still waiting see
 * that it has been overtaken. Renderer items stay held while listed, so removing a row also
 * releases its item.
 */
#include "cast/CastManager.h"

#include "cast/RendererDiscovery.h"
#include "cast/SsdpDiscovery.h"
#include "app/LanguageManager.h"
#include "model/UserSource.h"
#include "providers/http/UrlHelpers.h"

#include <QLoggingCategory>
#include <QTimer>
#include <QUuid>

Q_LOGGING_CATEGORY(lcCast, "kalvane.cast", QtWarningMsg)

namespace kalvane {

CastManager::CastManager(Collaborators collaborators, QObject *parent)
    : QAbstractListModel(parent), m_c(std::move(collaborators))
{
    // These are QPointer copies, which turn null if the object is deleted; the raw pointers in m_c
    // do not.
    m_ssdp = m_c.ssdp;
    m_renderers = m_c.renderers;
    m_network = m_c.network;
    if (m_ssdp) {
        m_ssdp->setParent(this);
        connect(m_ssdp, &SsdpDiscovery::deviceFound, this, &CastManager::addOrUpdateDLNADevice);
    }
    if (m_renderers) {
        m_renderers->setParent(this);
        connect(m_renderers, &RendererDiscovery::rendererAdded, this, &CastManager::rendererAdded);
        connect(m_renderers, &RendererDiscovery::rendererRemoved, this, &CastManager::rendererRemoved);
    }
}

CastManager::~CastManager()
{
    // Makes any DLNA sequence still under way outdated before teardown begins. The adopted
    // discovery objects are children, destroyed later by the QObject base, so clearDevices can
    // still release items through them.
    ++m_castGeneration;
    stopScanning();
    clearDevices();
}

// With a timeScale of 0.5 the scan window of 10000 ms becomes 5000; a negative result is raised to
// 0.
int CastManager::scaled(int ms) const { return qMax(0, int(ms * m_c.timeScale)); }

// --- list model ---------------------------------------------------------------

int CastManager::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : count(); }

QVariant CastManager::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_devices.size())
        return {};
    const CastDevice &d = m_devices.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case NameRole: return d.name;
    case IdRole: return d.id;
    case TypeLabelRole: return castDeviceTypeRawValue(d.type);
    case IconNameRole: return d.iconName();
    // Compared by id, because m_selected is a copy and not a row. It survives the list being
    // cleared, and a device found again under the same id shows as selected.
    case IsSelectedRole: return m_selected && m_selected->id == d.id;
    default: return {};
    }
}

QHash<int, QByteArray> CastManager::roleNames() const
{
    return {{IdRole, "deviceId"}, {NameRole, "name"}, {TypeLabelRole, "typeLabel"},
            {IconNameRole, "iconName"}, {IsSelectedRole, "isSelected"}};
}

// --- published state ------------------------------------------------------------

void CastManager::setScanning(bool value)
{
    if (m_isScanning == value)
        return;
    m_isScanning = value;
    emit isScanningChanged();
}

void CastManager::setCasting(bool value)
{
    if (m_isCasting == value)
        return;
    m_isCasting = value;
    emit isCastingChanged();
}

void CastManager::setScanStatus(const QString &text)
{
    // Any text closes the line to "Found" messages and only an empty one opens it. Callers that
    // want it open after setting a text must set the flag again afterwards. It is updated before
    // the early return, so repeating the same text counts too.
    m_statusTakesFound = text.isEmpty();
    if (m_scanStatus == text)
        return;
    m_scanStatus = text;
    emit scanStatusChanged();
}

void CastManager::announceFound(const QString &id)
{
    if (!m_statusTakesFound)
        return;
    for (const CastDevice &d : std::as_const(m_devices)) {
        if (d.id == id) {
            setScanStatus(L(QStringLiteral("cast.found_device"), {d.name}));
            // setScanStatus has just closed the line; reopening it lets the next device found
            // replace this name.
            m_statusTakesFound = true;
            return;
        }
    }
}

void CastManager::setSelected(std::optional<CastDevice> device)
{
    const QString before = selectedDeviceId();
    const bool had = m_selected.has_value();
    m_selected = std::move(device);
    // Only a change of id, or between some device and none, is announced. Storing a fresh copy of
    // the same device replaces the fields without a signal.
    if (had == m_selected.has_value() && before == selectedDeviceId())
        return;
    emit selectedDeviceChanged();
    // The old and the new row both change, so the whole list is refreshed. An empty list has no
    // valid last index to give.
    if (!m_devices.isEmpty())
        emit dataChanged(index(0), index(count() - 1), {IsSelectedRole});
}

void CastManager::dropRendererHold(void *item)
{
    if (!item)
        return;
    // The selected copy loses its pointer first, so that it does not refer to an item that has
    // been released.
    if (m_selected && m_selected->vlcRenderer == item)
        m_selected->vlcRenderer = nullptr;
    if (m_renderers)
        m_renderers->releaseItem(item);
}

void CastManager::clearDevices()
{
    if (m_devices.isEmpty())
        return;
    beginResetModel();
    // The rows leave the model before their items are released, so a view reacting to the reset
    // can't reach a released item.
    const QList<CastDevice> old = std::exchange(m_devices, {});
    endResetModel();
    for (const CastDevice &d : old)
        dropRendererHold(d.vlcRenderer);
    emit availableDevicesChanged();
}

// --- scanning -------------------------------------------------------------------

void CastManager::startScanning()
{
    if (m_isScanning)
        return;
    // Needed even though no scan is marked as running: finishScan leaves the renderer discovery
    // active and its timer in place.
    stopScanning();
    setScanning(true);
    clearDevices();
    setScanStatus(L(QStringLiteral("cast.status_searching")));
    // The searching text closed the line to "Found" messages, so it is opened again before
    // discovery starts and can report devices.
    m_statusTakesFound = true;
    if (m_renderers)
        m_renderers->start();
    if (m_ssdp)
        m_ssdp->start();
    m_scanTimer = new QTimer(this);
    m_scanTimer->setSingleShot(true);
    connect(m_scanTimer, &QTimer::timeout, this, &CastManager::finishScan, Qt::QueuedConnection);
    m_scanTimer->start(scaled(kScanWindowMs));
}

void CastManager::finishScan()
{
    // The window is over: the SSDP socket closes; libVLC keeps reporting
    // renderers until the next scan.
    if (m_ssdp)
        m_ssdp->stop();
    // Either text closes the line to "Found" messages. A renderer reported after this still gets a
    // row, but does not overwrite the summary.
    if (m_devices.isEmpty())
        setScanStatus(L(QStringLiteral("cast.no_devices")));
    else
        setScanStatus(LanguageManager::shared()->format(QStringLiteral("cast.found_devices"), {m_devices.size()}));
    setScanning(false);
}

void CastManager::stopScanning()
{
    // The timer is absent before the first scan and after an earlier stop, so repeated calls are
    // harmless.
    if (m_scanTimer) {
        m_scanTimer->stop();
        m_scanTimer->deleteLater();
        m_scanTimer = nullptr;
    }
    if (m_renderers)
        m_renderers->stop();
    if (m_ssdp)
        m_ssdp->stop();
    setScanning(false);
}

void CastManager::addOrUpdateDLNADevice(const QString &id, const QString &location, const QString &name)
{
    // A device that answers with several description URLs stays one row. New URLs are appended in
    // order of arrival, which bestLocation relies on, while url keeps the first one and the name
    // passed here is ignored.
    for (int i = 0; i < m_devices.size(); ++i) {
        CastDevice &d = m_devices[i];
        if (d.id != id)
            continue;
        if (d.allLocations.contains(location))
            return;
        d.allLocations << location;
        if (d.url.isEmpty())
            d.url = location;
        qCDebug(lcCast).noquote() << "📍 Added location:" << redactUrl(location);
        emit dataChanged(index(i), index(i));
        emit availableDevicesChanged();
        return;
    }
    CastDevice d;
    d.id = id;
    d.name = name;
    d.type = CastDeviceType::dlna;
    d.url = location;
    d.allLocations = {location};
    beginInsertRows(QModelIndex(), count(), count());
    m_devices << d;
    endInsertRows();
    emit availableDevicesChanged();
    qCDebug(lcCast).noquote() << "✅ Added DLNA device:" << name << "@" << redactUrl(location);
    // Announced once its description has named it.
    fetchFriendlyName(id, location);
}

void CastManager::rendererAdded(void *item, const QString &name)
{
    // Keyed by the renderer item: an unnamed renderer reported again is the
    // same device, and its removal finds it.
    const QString id = QStringLiteral("vlc-")
                       + (name.isEmpty() ? uuidText(QUuid::createUuid()) : name);
    // A renderer called "TV" gets the id "vlc-TV", so a second item with that name is turned away
    // and its hold given back. An unnamed one gets a new random id each time, so only the item
    // pointer can recognise it.
    for (const CastDevice &d : std::as_const(m_devices)) {
        if ((item && d.vlcRenderer == item) || d.id == id) {
            dropRendererHold(item);
            return;
        }
    }
    CastDevice d;
    d.id = id;
    d.name = name.isEmpty() ? QStringLiteral("Chromecast") : name;
    d.type = CastDeviceType::chromecast;
    d.vlcRenderer = item;
    beginInsertRows(QModelIndex(), count(), count());
    m_devices << d;
    endInsertRows();
    emit availableDevicesChanged();
    qCDebug(lcCast).noquote() << "✅ Found Chromecast:" << d.name;
    announceFound(d.id);
}

void CastManager::rendererRemoved(void *item, const QString &name)
{
    Q_UNUSED(name);
    // Walks backwards so that taking a row out does not shift those still to be checked. Matching
    // uses the item, since an unnamed renderer's row carries a substitute name.
    for (int i = int(m_devices.size()) - 1; i >= 0; --i) {
        if (!item || m_devices.at(i).vlcRenderer != item)
            continue;
        beginRemoveRows(QModelIndex(), i, i);
        // The copy keeps the item pointer for the release, which comes after the views have been
        // told. If this device is selected it stays so, without its item.
        const CastDevice gone = m_devices.takeAt(i);
        endRemoveRows();
        emit availableDevicesChanged();
        dropRendererHold(gone.vlcRenderer);
    }
}

// --- casting --------------------------------------------------------------------

void CastManager::castToId(const QString &id)
{
    // An id that is no longer listed, for example after a new scan, does nothing.
    for (const CastDevice &d : std::as_const(m_devices))
        if (d.id == id) {
            castTo(d);
            return;
        }
}

void CastManager::castTo(const CastDevice &device)
{
    // Another device takes over: the one in use is stopped first.
    if (m_selected && m_selected->id != device.id) {
        const CastDevice previous = *m_selected;
        // Moving from one Chromecast to another does not clear the sink here; the chromecast case
        // below sets the new device's item when it has one.
        if (previous.type == CastDeviceType::dlna && previous.hasUrl())
            stopDLNA(previous);
        else if (previous.type == CastDeviceType::chromecast && device.type != CastDeviceType::chromecast
                 && m_isCasting && m_c.sink)
            m_c.sink->setRenderer(nullptr);
        setCasting(false);
    }
    // If the first cast gets 5 and the next gets 6, the first sequence finds that its 5 is no
    // longer current. Choosing the same device again also starts a new generation.
    const quint64 generation = ++m_castGeneration;
    setSelected(device);
    switch (device.type) {
    case CastDeviceType::airplay:
        openDisplaySettings();
        setCasting(true);
        break;
    case CastDeviceType::chromecast:
        if (!device.vlcRenderer)
            return;
        if (m_c.sink)
            m_c.sink->setRenderer(device.vlcRenderer);
        setCasting(true);
        break;
    case CastDeviceType::dlna:
        if (!device.hasUrl())
            return;
        qCDebug(lcCast).noquote() << "📺 DLNA casting to:" << device.name;
        // A coroutine, so control returns here at its first real wait. This case leaves isCasting
        // alone and passes the generation along for the sequence to check itself against.
        castToDLNA(device, generation);
        break;
    case CastDeviceType::unknown:
        break;
    }
}

void CastManager::stopCasting()
{
    ++m_castGeneration; // a cast still being set up ends silently
    if (m_selected) {
        // The device is copied and told to stop before the selection is cleared, since afterwards
        // nothing would say which one was in use.
        const CastDevice device = *m_selected;
        if (device.type == CastDeviceType::dlna && device.hasUrl())
            stopDLNA(device);
        else if (device.type == CastDeviceType::chromecast && m_c.sink)
            m_c.sink->setRenderer(nullptr);
    }
    setSelected(std::nullopt);
    setCasting(false);
    // "Casting to …" must not outlive the cast.
    setScanStatus(QString());
    if (m_c.sink)
        m_c.sink->refreshDrawable();
}

void CastManager::castLost()
{
    // Unlike castFailed, this raises the generation, so other work started for the same cast
    // becomes outdated. No stop request goes out, as the renderer has ceased to answer.
    ++m_castGeneration;
    setCasting(false);
    setSelected(std::nullopt);
    setScanStatus(LanguageManager::shared()->localized(QStringLiteral("cast.lost")));
}

void CastManager::castFailed(const DLNAError &error)
{
    // State is cleared before the message is set, so listeners to the status change already see
    // that nothing is cast or selected.
    setCasting(false);
    setSelected(std::nullopt);
    setScanStatus(LanguageManager::shared()->format(QStringLiteral("cast.failed"), {error.errorDescription()}));
}

} // namespace kalvane
