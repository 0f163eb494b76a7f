// The UPnP AVTransport half of CastManager: finding the control URL, the SOAP
// actions, and watching the renderer until it plays.
#include "app/AwaitSignal.h"
#include "app/LanguageManager.h"
#include "cast/AvTransportMessages.h"
#include "cast/CastHttp.h"
#include "cast/CastManager.h"

#include "providers/http/UrlHelpers.h"

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QScopeGuard>
#include <QCoro/QCoroTimer>
#include <chrono>

Q_DECLARE_LOGGING_CATEGORY(lcCast)

namespace kalvane {

namespace {
// Written for a time scale of 1. Each deadline here passes through scaled() and is then raised to
// kMinDeadlineMs if it came out lower, so a scaled value of 100 is used as 250.
constexpr int kDescriptionDeadlineMs = 10000;
// Byte caps handed to the HTTP helper. A device description gets four times the room of a SOAP
// reply.
constexpr qint64 kDescriptionCap = 256 * 1024;
constexpr int kSoapDeadlineMs = 10000;
constexpr int kPollDeadlineMs = 3000;
constexpr qint64 kReplyCap = 64 * 1024;
// A stopped renderer this long after Play has given up on the stream.
constexpr int kGiveUpAfterMs = 5000;
// Deadlines never shrink below this, whatever the time scale.
constexpr int kMinDeadlineMs = 250;

} // namespace

// Fetches the candidate descriptions one at a time and returns the control URL of the first that
// names an AVTransport service and passes resolveControlUrl. If none does, it falls back to a URL
// derived from the device alone. The parameters are taken by value because the coroutine suspends,
// and references could outlive what they point to.
QCoro::Task<CastManager::Resolved> CastManager::resolveAVTransportURL(QString location, CastDevice device)
{
    QPointer<CastManager> self(this);
    // A device with no recorded locations still gets one attempt, at the location passed in.
    QStringList candidates = device.allLocations.isEmpty() ? QStringList{location} : device.allLocations;
    const QString best = device.bestLocation();
    if (!best.isEmpty() && candidates.contains(best)) {
        // The best location is moved, not added, so it is tried first without being fetched twice:
        // a, b, c with c as best becomes c, a, b.
        candidates.removeOne(best);
        candidates.prepend(best);
    }
    qCDebug(lcCast).noquote() << "🔍 Trying" << candidates.size() << "location(s) for AVTransport";
    const casthttp::Limits limits{qMax(kMinDeadlineMs, scaled(kDescriptionDeadlineMs)), kDescriptionCap};
    for (const QString &candidate : std::as_const(candidates)) {
        qCDebug(lcCast).noquote() << "🔍 Fetching XML from:" << redactUrl(candidate);
        const QUrl url(candidate, QUrl::StrictMode);
        // Only plain http is fetched. A candidate that is malformed or uses another scheme, https
        // included, is skipped before any request goes out.
        if (!url.isValid() || url.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) != 0)
            continue;
        QNetworkAccessManager *network = m_network;
        casthttp::Result reply = co_await casthttp::get(network, url, limits);
        // The manager may have been destroyed during the wait, so no member may be read from here
        // on. The error merely fills the result: both callers test their own QPointer before they
        // look at it.
        if (!self) {
            Resolved gone;
            gone.error = DLNAError::invalidURL();
            co_return gone;
        }
        // The status code is not tested here, unlike in fetchFriendlyName. An HTTP error page
        // simply contains no AVTransport service and drops out at the next check.
        if (!reply.ok || !reply.isHttp) {
            qCDebug(lcCast).noquote() << "⚠️ Failed to fetch:" << redactUrl(candidate);
            continue;
        }
        const QString text = QString::fromUtf8(reply.body);
        // Only the size: bodies stay out of the log.
        qCDebug(lcCast).noquote() << "📄 Device XML (" + redactUrl(candidate) + "):" << reply.body.size() << "bytes";
        avtransport::ControlPath found;
        if (!avtransport::findControlPath(text, &found)) {
            qCDebug(lcCast).noquote() << "⚠️ No AVTransport service in XML from" << redactUrl(candidate);
            continue;
        }
        // The path in the description may be relative, so it is resolved with the address the
        // description came from and the base URL found in its text. An empty result means refused,
        // and the next candidate gets its turn.
        const QUrl control = avtransport::resolveControlUrl(found.path, url, avtransport::findUrlBase(text));
        if (control.isEmpty()) {
            qCDebug(lcCast).noquote() << "⚠️ Control URL refused (not on the device's host):" << redactUrl(candidate);
            continue;
        }
        const QString controlText = control.toString(QUrl::FullyEncoded);
        qCDebug(lcCast).noquote() << (found.simple ? "✅ DLNA: AVTransport URL (simple) =" : "✅ DLNA: AVTransport URL =")
                                  << redactUrl(controlText);
        Resolved ok;
        ok.controlUrl = controlText;
        co_return ok;
    }
    Resolved out;
    // Reached when no candidate gave a control URL. The location is checked before the fallback,
    // so an unusable one is reported as invalidURL and not as avTransportNotFound.
    const QUrl deviceUrl(location);
    if (!deviceUrl.isValid() || location.isEmpty()) {
        out.error = DLNAError::invalidURL();
        co_return out;
    }
    QString label;
    // This URL has not been confirmed by any reply. In castToDLNA the Stop result is ignored, so a
    // wrong guess first shows up as an error from SetAVTransportURI.
    out.controlUrl = avtransport::fallbackControlUrl(device, &label);
    if (out.controlUrl.isEmpty()) {
        out.error = DLNAError::avTransportNotFound();
        co_return out;
    }
    qCDebug(lcCast).noquote() << "⚠️" << label << "fallback:" << redactUrl(out.controlUrl);
    co_return out;
}

// Posts one SOAP action; an empty optional means success. Members are read only before the wait,
// which is why this coroutine needs no QPointer to itself while its callers do.
QCoro::Task<std::optional<DLNAError>> CastManager::sendSOAP(QString controlUrl, QString action, QByteArray envelope)
{
    const QUrl url(controlUrl, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) {
        std::optional<DLNAError> bad = DLNAError::invalidURL();
        co_return bad;
    }
    const casthttp::Limits limits{qMax(kMinDeadlineMs, scaled(kSoapDeadlineMs)), kReplyCap};
    QNetworkAccessManager *network = m_network;
    const QByteArray soapAction = avtransport::soapActionHeader(action);
    casthttp::Result reply = co_await casthttp::postSoap(network, url, soapAction, envelope, limits, true);
    std::optional<DLNAError> result;
    // The tests run from the outside in: no reply, then a reply that is not HTTP, then the status.
    // Only 200 counts as success, so a status of 500 becomes soapError(500).
    if (!reply.ok)
        result = DLNAError::network(reply.error);
    else if (!reply.isHttp)
        result = DLNAError::invalidResponse();
    else if (reply.status != 200)
        result = DLNAError::soapError(reply.status);
    co_return result;
}

// The envelope is built from the control URL as well as the stream URL. The Samsung test below
// only chooses the wording of the log line.
QCoro::Task<std::optional<DLNAError>> CastManager::setAVTransportURI(QString controlUrl, QString streamUrl)
{
    const QByteArray body = avtransport::setAVTransportURIEnvelope(controlUrl, streamUrl);
    const QString action = QStringLiteral("SetAVTransportURI");
    std::optional<DLNAError> error = co_await sendSOAP(controlUrl, action, body);
    if (!error)
        qCDebug(lcCast).noquote() << "✅ DLNA: SetAVTransportURI sent ("
                                         + QString(avtransport::isSamsungControlUrl(controlUrl) ? "Samsung" : "LG/standard")
                                         + ")";
    co_return error;
}

// Asks for the transport state up to kPollCount times, with a pause before each request. It
// returns playing at the first PLAYING, and cancelled once the manager is gone or another
// generation has taken over.
QCoro::Task<CastManager::PollOutcome> CastManager::pollTransportState(QString controlUrl, quint64 generation)
{
    QPointer<CastManager> self(this);
    // castToDLNA calls this right after Play was accepted, so the timer measures the time since
    // that answer.
    QElapsedTimer sincePlay;
    sincePlay.start();
    const casthttp::Limits limits{qMax(kMinDeadlineMs, scaled(kPollDeadlineMs)), kReplyCap};
    const QUrl url(controlUrl);
    const QByteArray soapAction = avtransport::soapActionHeader(QStringLiteral("GetTransportInfo"));
    const QByteArray body = avtransport::getTransportInfoEnvelope();
    for (int poll = 0; poll < kPollCount; ++poll) {
        co_await sleepOrGone(this, scaled(1000));
        if (!self || !isCurrent(generation))
            co_return PollOutcome::cancelled;
        QNetworkAccessManager *network = m_network;
        casthttp::Result reply = co_await casthttp::postSoap(network, url, soapAction, body, limits, false);
        // Checked after the request as well as after the pause, because a new cast can begin
        // during either wait.
        if (!self || !isCurrent(generation))
            co_return PollOutcome::cancelled;
        // A failed request uses up one poll but does not end the cast.
        if (!reply.ok) {
            qCDebug(lcCast).noquote() << "⚠️ Failed to poll transport state:" << reply.error;
            continue;
        }
        const QString state = avtransport::transportState(QString::fromUtf8(reply.body));
        qCDebug(lcCast).noquote() << "📺 Samsung state:" << state;
        if (state == QLatin1String("PLAYING"))
            co_return PollOutcome::playing;
        // Some renderers pass through STOPPED while loading; later it means
        // they gave up on the stream.
        if ((state == QLatin1String("STOPPED") || state == QLatin1String("NO_MEDIA_PRESENT"))
            && sincePlay.elapsed() > scaled(kGiveUpAfterMs))
            co_return PollOutcome::didNotStart;
    }
    // The polls are used up. A renderer that answers but never reports PLAYING ends here too.
    co_return PollOutcome::didNotStart;
}

// Runs a whole cast in order: resolve, Stop, set the stream, Play, poll, then watch. The
// generation is tested after each wait; a run that has been superseded returns silently, without
// castSequenceEnded, so it cannot disturb the cast that replaced it.
QCoro::Task<> CastManager::castToDLNA(CastDevice device, quint64 generation)
{
    QPointer<CastManager> self(this);
    // The QPointer must be tested first, since isCurrent() reads members of an object that may be
    // gone.
    auto current = [&] { return self && isCurrent(generation); };
    // Uses the manager without a check of its own, so call it only after current() has passed and
    // with no co_await in between.
    auto fail = [&](const DLNAError &error) {
        qCDebug(lcCast).noquote() << "❌ DLNA casting failed:" << error.errorDescription();
        castFailed(error);
        emit castSequenceEnded(false);
    };

    const QString location = device.url;
    Resolved resolved = co_await resolveAVTransportURL(location, device);
    if (!current())
        co_return;
    if (resolved.error) {
        fail(*resolved.error);
        co_return;
    }
    const QString controlUrl = resolved.controlUrl;

    // Read after the control URL is resolved, so the cast takes the stream that is current at this
    // moment. With no callback set, the URL is empty and the cast fails with noStreamURL.
    const QUrl stream = m_c.currentUrl ? m_c.currentUrl() : QUrl();
    if (stream.isEmpty()) {
        fail(DLNAError::noStreamURL());
        co_return;
    }
    const QString streamUrl = stream.toString(QUrl::FullyEncoded);

    const QString stopAction = QStringLiteral("Stop");
    const QByteArray stopBody = avtransport::stopEnvelope();
    // Stop ends whatever the renderer was playing. Its result is dropped because a renderer with
    // nothing to stop may refuse, and that must not end the cast.
    std::optional<DLNAError> ignored = co_await sendSOAP(controlUrl, stopAction, stopBody);
    Q_UNUSED(ignored);
    if (!current())
        co_return;
    co_await sleepOrGone(this, scaled(500));
    if (!current())
        co_return;

    std::optional<DLNAError> error = co_await setAVTransportURI(controlUrl, streamUrl);
    if (!current())
        co_return;
    if (error) {
        fail(*error);
        co_return;
    }

    bool samsung = false;
    // The text 9197 anywhere in any location is enough. Such a renderer gets 4000 ms between
    // receiving the stream URL and Play, the others 500 ms, before scaling.
    for (const QString &l : std::as_const(device.allLocations))
        samsung = samsung || l.contains(QLatin1String("9197"));
    co_await sleepOrGone(this, scaled(samsung ? 4000 : 500));
    if (!current())
        co_return;

    const QString playAction = QStringLiteral("Play");
    const QByteArray playBody = avtransport::playEnvelope();
    error = co_await sendSOAP(controlUrl, playAction, playBody);
    if (!current())
        co_return;
    if (error) {
        fail(*error);
        co_return;
    }

    const PollOutcome outcome = co_await pollTransportState(controlUrl, generation);
    if (!current() || outcome == PollOutcome::cancelled)
        co_return;
    if (outcome != PollOutcome::playing) {
        fail(DLNAError::didNotStartPlaying());
        co_return;
    }
    // The casting state has to be set before the watch begins, because watchRenderer returns at
    // its first check when m_isCasting is false.
    setCasting(true);
    setScanStatus(LanguageManager::shared()->format(QStringLiteral("cast.casting_to"), {device.name}));
    emit castSequenceEnded(true);
    // The success signal has already gone out, so this coroutine stays alive through the cast
    // without holding up its listeners.
    co_await watchRenderer(controlUrl, generation);
}

// Polls only to learn whether the renderer still answers; the state in the reply is not read, so a
// paused renderer is not taken for a lost one. It ends silently when casting stops or the
// generation changes, and through castLost() after kWatchMisses misses in a row.
QCoro::Task<> CastManager::watchRenderer(QString controlUrl, quint64 generation)
{
    QPointer<CastManager> self(this);
    const casthttp::Limits limits{qMax(kMinDeadlineMs, scaled(kPollDeadlineMs)), kReplyCap};
    const QUrl url(controlUrl);
    const QByteArray soapAction = avtransport::soapActionHeader(QStringLiteral("GetTransportInfo"));
    const QByteArray body = avtransport::getTransportInfoEnvelope();
    int misses = 0;
    while (true) {
        co_await sleepOrGone(this, scaled(kWatchIntervalMs));
        if (!self || !isCurrent(generation) || !m_isCasting)
            co_return;
        QNetworkAccessManager *network = m_network;
        casthttp::Result reply = co_await casthttp::postSoap(network, url, soapAction, body, limits, false);
        if (!self || !isCurrent(generation) || !m_isCasting)
            co_return;
        // Any HTTP answer shows the renderer is still there.
        misses = reply.ok && reply.isHttp ? 0 : misses + 1;
        if (misses < kWatchMisses)
            continue;
        qCDebug(lcCast).noquote() << "❌ DLNA renderer stopped answering:" << reply.error;
        castLost();
        co_return;
    }
}

// Replaces a device's provisional name with the one in its description, then announces it. Every
// failure leaves the old name in place.
QCoro::Task<> CastManager::fetchFriendlyName(QString id, QString location)
{
    QPointer<CastManager> self(this);
    // Whatever the description says, the device is announced under the
    // best name known by then.
    auto announce = qScopeGuard([self, id] {
        if (self)
            self->announceFound(id);
    });
    const QUrl url(location, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) != 0)
        co_return;
    const casthttp::Limits limits{qMax(kMinDeadlineMs, scaled(kDescriptionDeadlineMs)), kDescriptionCap};
    QNetworkAccessManager *network = m_network;
    casthttp::Result reply = co_await casthttp::get(network, url, limits);
    if (!self || !reply.ok || reply.status != 200)
        co_return;
    const QString name = avtransport::findFriendlyName(QString::fromUtf8(reply.body));
    if (name.isEmpty())
        co_return;
    // The row is looked up by id only after the wait, since the list may have changed meanwhile.
    // An unchanged name sends no signals.
    for (int i = 0; i < m_devices.size(); ++i) {
        CastDevice &d = m_devices[i];
        if (d.id != id || d.name == name)
            continue;
        d.name = name;
        emit dataChanged(index(i), index(i));
        emit availableDevicesChanged();
        // The selected device carries its own name field, which has to follow the one in the list.
        if (m_selected && m_selected->id == id) {
            m_selected->name = name;
            emit selectedDeviceChanged();
        }
        co_return;
    }
}

// Takes no generation, so a newer cast does not cancel it. While the manager exists, each path
// emits stopSequenceEnded once, with true only if the renderer accepted Stop.
QCoro::Task<> CastManager::stopDLNA(CastDevice device)
{
    QPointer<CastManager> self(this);
    const QString location = device.url;
    Resolved resolved = co_await resolveAVTransportURL(location, device);
    if (!self)
        co_return;
    if (resolved.error) {
        qCDebug(lcCast).noquote() << "❌ DLNA stop failed:" << resolved.error->errorDescription();
        emit stopSequenceEnded(false);
        co_return;
    }
    const QString controlUrl = resolved.controlUrl;
    const QString stopAction = QStringLiteral("Stop");
    const QByteArray stopBody = avtransport::stopEnvelope();
    std::optional<DLNAError> error = co_await sendSOAP(controlUrl, stopAction, stopBody);
    if (!self)
        co_return;
    if (error)
        qCDebug(lcCast).noquote() << "❌ DLNA stop failed:" << error->errorDescription();
    emit stopSequenceEnded(!error);
}

} // namespace kalvane
