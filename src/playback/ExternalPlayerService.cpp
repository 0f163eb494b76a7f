/*
 * Starts a player program for a stream address and tracks whether it is running. A launch first
 * stops the previous player, then checks the scheme, picks a command and starts it asynchronously;
 * without a usable program, or when the start fails, the address goes to the default handler. The
 * process pointer names the current player, and the callbacks compare against it so that an older
 * process cannot change the state of a newer one. Players opened through the default handler are
 * not tracked.
 */
#include "playback/ExternalPlayerService.h"

#include "app/SettingsStore.h"
#include "providers/http/UrlHelpers.h"
#include "app/LanguageManager.h"

#include <QFileInfo>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

Q_LOGGING_CATEGORY(lcExternal, "kalvane.playback.external", QtWarningMsg)

namespace kalvane {

namespace {
ExternalPlayerService *g_shared = nullptr;
constexpr int kKillAfterMs = 3000;
} // namespace

ExternalPlayerService::ExternalPlayerService(QObject *parent)
    : QObject(parent), m_opener(&ExternalPlayerService::openWithXdgOpen)
{
}

ExternalPlayerService::~ExternalPlayerService()
{
    // Clearing the pointer lets a later shared() create a new instance instead of returning a
    // destroyed one.
    if (g_shared == this)
        g_shared = nullptr;
    // The callbacks are cut off before waiting, because the wait could otherwise deliver
    // finished() into an object that is being destroyed. The wait blocks for up to 3 seconds
    // before the player is killed.
    if (m_process) {
        // The player outlives us on purpose only when it was started detached;
        // ours belongs to this session.
        m_process->disconnect(this);
        m_process->terminate();
        if (!m_process->waitForFinished(kKillAfterMs))
            m_process->kill();
    }
}

ExternalPlayerService *ExternalPlayerService::shared()
{
    if (!g_shared)
        g_shared = new ExternalPlayerService();
    return g_shared;
}

void ExternalPlayerService::setShared(ExternalPlayerService *service)
{
    g_shared = service;
}

bool ExternalPlayerService::isAllowedScheme(const QUrl &url)
{
    static const QStringList schemes = {"http", "https", "rtsp", "rtmp", "rtmps", "rtp",
                                        "udp",  "mms",   "mmsh", "file"};
    return url.isValid() && schemes.contains(url.scheme().toLower());
}

ExternalPlayerService::ProgramChoice ExternalPlayerService::storedChoice(SettingsStore *store)
{
    // The setting is read on each call, so a changed choice applies to the next launch. The
    // closure keeps the bare pointer, so the store must outlive it.
    return [store] {
        if (!store)
            return QString();
        const QJsonValue path = store->jsonValue(QStringLiteral("appSettings")).toObject().value(
            QLatin1String("externalPlayerPath"));
        return path.isString() ? path.toString() : QString();
    };
}

std::pair<QString, QStringList> ExternalPlayerService::commandFor(const QUrl &url, const QString &chosen)
{
    const QString address = url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded);
    if (!chosen.isEmpty()) {
        const QFileInfo program(chosen);
        // A choice that is missing, a directory or not executable falls through to the search on
        // PATH.
        if (program.isFile() && program.isExecutable())
            return {program.absoluteFilePath(), {QStringLiteral("--"), address}};
        qCWarning(lcExternal) << "⚠️ the chosen player program is gone; looking for another";
    }
    const QString vlc = QStandardPaths::findExecutable(QStringLiteral("vlc"));
    if (!vlc.isEmpty()) {
        return {vlc, {QStringLiteral("--fullscreen"), QStringLiteral("--play-and-exit"),
                      QStringLiteral("--"), address}};
    }
    const QString mpv = QStandardPaths::findExecutable(QStringLiteral("mpv"));
    if (!mpv.isEmpty())
        return {mpv, {QStringLiteral("--"), address}};
    return {};
}

bool ExternalPlayerService::launch(const QUrl &url)
{
    // This comes before the scheme check, so even a refused address ends the current player.
    stop();
    if (!isAllowedScheme(url)) {
        qCWarning(lcExternal) << "❌ refused to hand over" << redactUrl(url);
        emit launchRefused(L(QStringLiteral("error.playback.unsupported_address")));
        return false;
    }
    const auto [program, arguments] = commandFor(url, m_choice ? m_choice() : QString());
    if (program.isEmpty()) {
        openWithDefaultHandler(url);
        return true;
    }

    auto *process = new QProcess(this);
    process->setProgram(program);
    process->setArguments(arguments);
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    // Set before start(), so that the callbacks recognise this process however early they run.
    m_process = process;
    connect(process, &QProcess::started, this, [this, process] {
        if (m_process == process)
            setPlaying(true);
    });
    // A player replaced by a newer launch may end much later; it then only deletes itself and
    // leaves the playing state alone.
    connect(process, &QProcess::finished, this, [this, process] {
        if (m_process == process) {
            m_process = nullptr;
            setPlaying(false);
        }
        process->deleteLater();
    });
    // Other errors, such as a crash, are left to finished(). That signal does not follow a failed
    // start, so this callback has to clean up itself. By then launch() may already have returned
    // true.
    connect(process, &QProcess::errorOccurred, this, [this, process, url](QProcess::ProcessError e) {
        if (e != QProcess::FailedToStart)
            return;
        qCWarning(lcExternal) << "❌ player program did not start";
        if (m_process == process) {
            m_process = nullptr;
            setPlaying(false);
            openWithDefaultHandler(url);
        }
        process->deleteLater();
    });
    process->start(QIODevice::NotOpen);
    return true;
}

void ExternalPlayerService::stop()
{
    // The pointer is cleared before the process is asked to end, so its late signals are taken as
    // those of an old player. isPlaying turns false at once, not when the program exits.
    QProcess *process = m_process;
    m_process = nullptr;
    setPlaying(false);
    if (!process)
        return;
    if (process->state() == QProcess::NotRunning) {
        process->deleteLater();
        return;
    }
    // The process is also the context of the timer below: if it ends and is deleted within the 3
    // seconds, the pending kill is dropped with it.
    process->terminate();
    // A player that ignores the request is ended for good a little later.
    QTimer::singleShot(kKillAfterMs, process, [process] {
        if (process->state() != QProcess::NotRunning)
            process->kill();
    });
}

void ExternalPlayerService::setPlaying(bool playing)
{
    if (m_isPlaying == playing)
        return;
    m_isPlaying = playing;
    emit isPlayingChanged();
}

void ExternalPlayerService::openWithDefaultHandler(const QUrl &url)
{
    if (m_opener && !m_opener(url))
        qCWarning(lcExternal) << "❌ no handler for" << redactUrl(url);
}

bool ExternalPlayerService::openWithXdgOpen(const QUrl &url)
{
    // Qt's own opener logs the whole address when it finds no browser, and
    // xdg-open prints it on failure: neither may reach a log.
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty())
        return false;
    QProcess process;
    process.setProgram(opener);
    process.setArguments({url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded)});
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    // The result says only whether xdg-open could be started, not whether it found a handler. A
    // detached program survives the local QProcess.
    return process.startDetached();
}

} // namespace kalvane
