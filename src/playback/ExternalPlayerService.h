#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <functional>

#include <QProcess>

namespace kalvane {

// Hands a stream address to a player program: "vlc" when installed, else
// "mpv", else the desktop's default handler. Programs are started without a
// shell and the address always follows "--", so it can never be read as an
// option.
class ExternalPlayerService : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY isPlayingChanged)
public:
    using UrlOpener = std::function<bool(const QUrl &)>;

    explicit ExternalPlayerService(QObject *parent = nullptr);
    ~ExternalPlayerService() override;

    static ExternalPlayerService *shared();
    static void setShared(ExternalPlayerService *service);

    // Stops the previous launch first. Returns false (and starts nothing) for
    // an address whose scheme is not a stream scheme.
    bool launch(const QUrl &url);
    // Ends the program started last, if any.
    void stop();

    bool isPlaying() const { return m_isPlaying; }
    QProcess *process() const { return m_process; }

    // The default handler (QDesktopServices::openUrl unless replaced).
    void setUrlOpener(UrlOpener opener) { m_opener = std::move(opener); }

    static bool isAllowedScheme(const QUrl &url);
    // The program and arguments used for `url`, or an empty program when no
    // player program is installed.
    static std::pair<QString, QStringList> commandFor(const QUrl &url);

signals:
    void isPlayingChanged();
    void launchRefused(const QString &reason);

private:
    void setPlaying(bool playing);
    void openWithDefaultHandler(const QUrl &url);

    QPointer<QProcess> m_process;
    bool m_isPlaying = false;
    UrlOpener m_opener;
};

} // namespace kalvane
