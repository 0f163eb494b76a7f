/*
 * Builds translated text summaries of subtitle, parental and server state, and can load the
 * current subtitle again. Each summary is computed from the managers at the moment of the call;
 * nothing is cached, and hasServers is the only value with a change signal. The managers are held
 * through QPointer, so one that is missing or already destroyed reads as "no", zero or a default
 * instead of being dereferenced. Text goes through the language manager, with yesNo() and onOff()
 * turning flags into words.
 */
#include "DiagnosticsModel.h"

#include "SubtitleSettingsModel.h"
#include "ServerTestingModel.h"
#include "app/LanguageManager.h"
#include "app/SettingsManager.h"
#include "app/SettingsStore.h"
#include "parental/ParentalControlManager.h"
#include "ui/app/AppServices.h"
#include "sources/ServerManager.h"
#include "subtitles/SubtitleManager.h"

#include <QCoroTask>
#include <algorithm>

namespace kalvane {

// Used when QML creates the model: takes all its sources from the application services and
// delegates to the constructor below, which accepts them explicitly.
DiagnosticsModel::DiagnosticsModel(QObject *parent)
    : DiagnosticsModel(Sources{AppServices::instance()->settingsStore(), AppServices::instance()->subtitleManager(),
                               AppServices::instance()->parentalControlManager(), AppServices::instance()->serverManager(),
                               AppServices::instance()->settingsManager(), AppServices::instance()->languageManager()},
                       parent)
{
}

DiagnosticsModel::DiagnosticsModel(const Sources &sources, QObject *parent)
    : QObject(parent)
    , m_store(sources.store)
    , m_subtitles(sources.subtitles)
    , m_parental(sources.parental)
    , m_servers(sources.servers)
    , m_settings(sources.settings)
    , m_language(sources.language ? sources.language : LanguageManager::shared())
{
    // Without a server manager there is nothing to watch, and hasServers() stays false.
    if (m_servers)
        connect(m_servers, &ServerManager::serversChanged, this, &DiagnosticsModel::hasServersChanged);
}

bool DiagnosticsModel::hasServers() const { return m_servers && m_servers->serverCount() > 0; }

QString DiagnosticsModel::text(const QString &key) const { return m_language ? m_language->localized(key) : key; }

QString DiagnosticsModel::yesNo(bool value) const
{
    return text(value ? QStringLiteral("general.yes") : QStringLiteral("general.no"));
}

QString DiagnosticsModel::onOff(bool value) const
{
    return text(value ? QStringLiteral("general.enabled") : QStringLiteral("general.disabled"));
}

QString DiagnosticsModel::quotedCue(const QString &cue, const QString &noneWord)
{
    // An empty cue returns the caller's word without quotes, so it can't be mistaken for subtitle
    // text.
    if (cue.isEmpty())
        return noneWord;
    return QLatin1Char('"') + cue.left(50) + QStringLiteral("...\"");
}

QString DiagnosticsModel::encodingDisplayName(const std::optional<SubtitleEncoding> &encoding,
                                              const LanguageManager *language)
{
    // Static code has no m_language, so the lookup uses the passed manager and falls back to the
    // bare key when that is null.
    auto text = [language](const char *key) {
        const QString k = QString::fromLatin1(key);
        return language ? language->localized(k) : k;
    };
    if (!encoding)
        return text("general.unknown");
    // These encodings have a readable name and return at once; the others fall through to the
    // numbered form below.
    switch (*encoding) {
    case SubtitleEncoding::utf8:
    case SubtitleEncoding::windows1250:
    case SubtitleEncoding::isoLatin1:
    case SubtitleEncoding::isoLatin2:
    case SubtitleEncoding::macRoman:
    case SubtitleEncoding::ascii:
        return encodingName(*encoding);
    default: break;
    }
    // Other encodings by their IANA MIB number, where they have one.
    int number = 0;
    switch (*encoding) {
    case SubtitleEncoding::utf16: number = 1015; break;
    case SubtitleEncoding::utf16BigEndian: number = 1013; break;
    case SubtitleEncoding::utf16LittleEndian: number = 1014; break;
    case SubtitleEncoding::utf32: number = 1017; break;
    case SubtitleEncoding::utf32BigEndian: number = 1018; break;
    case SubtitleEncoding::utf32LittleEndian: number = 1019; break;
    // An encoding with no number listed above shows its own enum value.
    default: number = int(*encoding); break;
    }
    // For utf16 this gives the translated "unknown format" words followed by " (1015)".
    return text("general.unknown_format") + QStringLiteral(" (") + QString::number(number) + QLatin1Char(')');
}

QString DiagnosticsModel::subtitleDiagnosticsText() const
{
    // A temporary settings model reads the stored style, so the summary applies the same defaults
    // and conversions as that model. It is given no second source, hence the nullptr.
    const SubtitleSettingsModel stored(m_store, nullptr, m_language);
    const bool loaded = m_subtitles && m_subtitles->isLoaded();
    const bool enabled = m_subtitles && m_subtitles->isEnabled();
    const QString cue = m_subtitles ? m_subtitles->currentText() : QString();
    const int tracks = m_subtitles ? int(m_subtitles->availableTracks().size()) : 0;
    // The arguments fill the translated template by position, so their order must match its
    // placeholders: state and cue first, then the track count, then the stored style, encoding and
    // auto-load.
    QString out = m_language->format(
        QStringLiteral("subtitle.diagnostics_info"),
        {yesNo(loaded), yesNo(enabled), quotedCue(cue, text(QStringLiteral("general.none"))), tracks,
         stored.fontName(), qint64(stored.fontSize()), stored.textColorHex(), stored.backgroundDescription(),
         SubtitleSettingsModel::encodingOptions(m_language).at(stored.encodingIndex()).first,
         onOff(stored.autoLoad())});
    // The folder line appears only when a folder is set.
    const QString folder = stored.globalSubtitleDirectory();
    if (!folder.isEmpty())
        out += QStringLiteral("\n• ") + text(QStringLiteral("subtitle.global_dir")) + QStringLiteral(": ") + folder;
    if (m_subtitles) {
        // Details of the file are appended only while a subtitle is current; its encoding may be
        // unknown, which encodingDisplayName() handles.
        if (const auto current = m_subtitles->currentSubtitle()) {
            out += m_language->format(QStringLiteral("subtitle.current_file"),
                                      {current->fileName, current->language, current->languageCode,
                                       int(current->entries.size()),
                                       encodingDisplayName(current->encoding, m_language)});
        }
    }
    return out;
}

QString DiagnosticsModel::parentalDiagnosticsText() const
{
    // Without a parental manager the whole summary is empty, not a list of zeros.
    if (!m_parental)
        return {};
    const ParentalControlManager &p = *m_parental;
    QString out = m_language->format(
        QStringLiteral("parental.diagnostics_info"),
        {yesNo(p.isEnabled()), yesNo(p.isUnlocked()), yesNo(p.isPINSet()), int(p.blockedLiveCategories().size()),
         int(p.blockedVODCategories().size()), int(p.blockedKeywords().size()), yesNo(p.autoDetectAdultContent()),
         p.autoLockMinutes()});
    // The lists below are reached when control is off or has been unlocked. Anything that reveals
    // an entry must stay after this return.
    if (p.isEnabled() && !p.isUnlocked())
        return out;
    auto appendList = [&](const char *heading, QStringList entries) {
        // An empty list adds no heading either.
        if (entries.isEmpty())
            return;
        std::sort(entries.begin(), entries.end()); // plain code-unit order
        out += QStringLiteral("\n\n") + text(QString::fromLatin1(heading));
        for (const QString &entry : entries)
            out += QStringLiteral("\n  • ") + entry;
    };
    appendList("parental.blocked_live", QStringList(p.blockedLiveCategories().begin(), p.blockedLiveCategories().end()));
    appendList("parental.blocked_vod", QStringList(p.blockedVODCategories().begin(), p.blockedVODCategories().end()));
    appendList("parental.blocked_keywords", p.blockedKeywords());
    return out;
}

QString DiagnosticsModel::serverDiagnosticsText() const
{
    const int total = m_servers ? m_servers->serverCount() : 0;
    const int available = m_servers ? m_servers->availableServers() : 0;
    // Unavailable servers are the remainder: 5 in total with 3 available gives 2. When no settings
    // manager exists, the cache time shows as 1 hour and the timeout as 10; the stored cache time
    // is in seconds, hence the division by 3600.
    QString out = m_language->format(
        QStringLiteral("server.diagnostics_info"),
        {total, available, total - available, onOff(m_settings && m_settings->autoTestServers()),
         m_settings ? m_settings->testCacheDuration() / 3600 : 1, m_settings ? m_settings->testTimeout() : 10,
         yesNo(m_settings && m_settings->showTestNotifications()),
         yesNo(m_servers && m_servers->userDidManualDisconnect()),
         yesNo(m_servers && m_servers->hasConnectedServer())});
    // The line is left out until a test time exists.
    if (m_servers && m_servers->lastTestTime())
        out += QStringLiteral("\n• ") + text(QStringLiteral("server.last_test")) + QStringLiteral(": ")
            + ServerTestingModel::formatTestTime(*m_servers->lastTestTime());
    return out;
}

void DiagnosticsModel::reloadSubtitle()
{
    if (!m_subtitles)
        return;
    const auto current = m_subtitles->currentSubtitle();
    // A subtitle without a file URL has nothing to be loaded from again.
    if (!current || !current->fileURL)
        return;
    QPointer<SubtitleManager> manager = m_subtitles;
    QUrl url = *current->fileURL;
    // The lambda captures nothing and takes its values as parameters, because parameters are
    // copied into the coroutine frame while the temporary lambda, and any captures with it, dies
    // at the end of this statement. The URL is copied for the same reason: it must outlive the
    // subtitle it came from.
    [](QPointer<SubtitleManager> manager, QUrl url) -> QCoro::Task<void> {
        if (manager)
            co_await manager->loadSubtitle(url);
    }(manager, url);
}

} // namespace kalvane
