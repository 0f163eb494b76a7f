/*
 * Builds file URLs from local paths and hands them to the desktop's file manager over the session
 * bus or to the injected opener. showItem tries the bus and falls back to openFolder; its shown
 * signal comes before it returns on the early exits, but later, from the event loop, once a bus
 * call was made. openFolder and openFile ignore the opener's result.
 */
#include "recording/FileRevealer.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QFileInfo>
#include <QPointer>

namespace kalvane {

FileRevealer::FileRevealer(Opener opener, QObject *parent)
    : QObject(parent),
      m_opener(opener ? std::move(opener) : Opener([](const QUrl &url) { return QDesktopServices::openUrl(url); }))
{
}

void FileRevealer::showItem(const QString &path)
{
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    if (!info.isFile()) {
        openFolder(folder);
        emit shown(path, false);
        return;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        openFolder(folder);
        emit shown(path, false);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(info.absoluteFilePath()).toString()} << QString();
    // Nothing blocks here: no answer within 5000 ms counts as an error and opens the folder. The
    // watcher is this object's child, so destroying the revealer first means no shown.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 5000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, path, folder] {
        watcher->deleteLater();
        const bool ok = !watcher->isError();
        if (!ok)
            openFolder(folder);
        emit shown(path, ok);
    });
}

void FileRevealer::openFolder(const QString &path)
{
    m_opener(QUrl::fromLocalFile(path));
}

void FileRevealer::openFile(const QString &path)
{
    m_opener(QUrl::fromLocalFile(path));
}

} // namespace kalvane
