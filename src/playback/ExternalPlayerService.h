#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <functional>

#include <QProcess>

namespace kalvane {

class SettingsStore;

// Hands a stream address to a player program: the one the user chose in the
// settings while it is still there, else "vlc" when installed, else "mpv",
// else the desktop's default handler. Programs are started without a shell
// and the address always follows "--", so it can never be read as an option.
// Nothing here logs the address: it carries the account.
class ExternalPlayerService : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY isPlayingChanged)
public:
    using UrlOpener = std::function<bool(const QUrl &)>;
    // The path of the program the user chose, empty when none.
    using ProgramChoice = std::function<QString()>;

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

    // The default handler ("xdg-open", its output discarded, unless replaced).
    void setUrlOpener(UrlOpener opener) { m_opener = std::move(opener); }
    void setProgramChoice(ProgramChoice choice) { m_choice = std::move(choice); }
    // The choice as the settings window stores it ("externalPlayerPath" of "appSettings").
    static ProgramChoice storedChoice(SettingsStore *store);

    static bool isAllowedScheme(const QUrl &url);
    // The program and arguments used for `url`: `chosen` when it is a
    // program that exists, else one found on PATH; an empty program when
    // there is none.
    static std::pair<QString, QStringList> commandFor(const QUrl &url, const QString &chosen = {});
    // Opens `url` with "xdg-open" without letting it write to our output.
    static bool openWithXdgOpen(const QUrl &url);

signals:
    void isPlayingChanged();
    void launchRefused(const QString &reason);

private:
    void setPlaying(bool playing);
    void openWithDefaultHandler(const QUrl &url);

    QPointer<QProcess> m_process;
    bool m_isPlaying = false;
    UrlOpener m_opener;
    ProgramChoice m_choice;
};

} // namespace kalvane
