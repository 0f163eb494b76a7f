#pragma once

#include "subtitles/SubtitleTypes.h"

#include <QObject>
#include <QPointer>
#include <optional>
#include <QtQml/qqmlregistration.h>

namespace kalvane {

class LanguageManager;
class ParentalControlManager;
class ServerManager;
class SettingsManager;
class SettingsStore;
class SubtitleManager;
class SubtitleStyleSettings;

// The diagnostics section: the summaries its alerts show, read when asked.
class DiagnosticsModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The server button is shown only while servers exist.
    Q_PROPERTY(bool hasServers READ hasServers NOTIFY hasServersChanged)

public:
    struct Sources
    {
        SettingsStore *store = nullptr;
        SubtitleManager *subtitles = nullptr;
        ParentalControlManager *parental = nullptr;
        ServerManager *servers = nullptr;
        SettingsManager *settings = nullptr;
        LanguageManager *language = nullptr;
    };

    explicit DiagnosticsModel(QObject *parent = nullptr);
    explicit DiagnosticsModel(const Sources &sources, QObject *parent = nullptr);

    bool hasServers() const;

    Q_INVOKABLE QString subtitleDiagnosticsText() const;
    // While parental control is on and locked only the counts are shown:
    // the names stay behind the PIN.
    Q_INVOKABLE QString parentalDiagnosticsText() const;
    Q_INVOKABLE QString serverDiagnosticsText() const;
    // Loads the current subtitle file again; nothing without one.
    Q_INVOKABLE void reloadSubtitle();

    static QString encodingDisplayName(const std::optional<SubtitleEncoding> &encoding,
                                       const LanguageManager *language);
    // The cue as the subtitle summary quotes it: at most 50 characters.
    static QString quotedCue(const QString &text, const QString &noneWord);

signals:
    void hasServersChanged();

private:
    QString text(const QString &key) const;
    QString yesNo(bool value) const;
    QString onOff(bool value) const;

    QPointer<SettingsStore> m_store;
    QPointer<SubtitleManager> m_subtitles;
    QPointer<ParentalControlManager> m_parental;
    QPointer<ServerManager> m_servers;
    QPointer<SettingsManager> m_settings;
    LanguageManager *m_language;
};

} // namespace kalvane
