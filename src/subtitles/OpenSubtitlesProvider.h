#pragma once

#include "model/Error.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <QCoro/QCoroTask>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QTemporaryDir;

namespace kalvane {

class OpenSubtitlesAuth;

// One search hit of the subtitle service.
struct OnlineSubtitleResult
{
    enum class SubtitleProvider { openSubtitles };

    QString id;
    QString title;
    QString language;
    QString languageCode;
    qint64 fileId = 0;
    QString fileName;
    std::optional<double> rating;
    std::optional<qint64> downloads;
    std::optional<QString> uploadDate;
    bool isHD = false;
    SubtitleProvider provider = SubtitleProvider::openSubtitles;

    QVariantMap toVariantMap() const;
};

// Errors of search and download; the description is what the screen shows.
class OSProviderError : public Error
{
public:
    enum class Kind { networkError, serverError, notLoggedIn, noResults, downloadLimitReached, downloadFailed,
                      notConfigured, tooLarge };
    OSProviderError(Kind kind, const QString &payload = QString(), int status = 0);
    Kind kind() const { return m_kind; }
    int status() const { return m_status; }

private:
    static QString describe(Kind kind, const QString &payload, int status);
    Kind m_kind;
    int m_status;
};

// Search and download against the subtitle service. Downloads land in a
// private temporary folder of this process, at most 10 MiB each.
class OpenSubtitlesProvider : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 maxDownloadBytes = 10 * 1024 * 1024;

    explicit OpenSubtitlesProvider(OpenSubtitlesAuth *auth, QObject *parent = nullptr);
    ~OpenSubtitlesProvider() override;

    static OpenSubtitlesProvider *shared();
    static void setShared(OpenSubtitlesProvider *provider);

    OpenSubtitlesAuth *auth() const { return m_auth; }

    // Throws OSProviderError or Error (transfer failures, bad replies).
    QCoro::Task<QList<OnlineSubtitleResult>> search(QString query, std::optional<int> year,
                                                    std::optional<QString> imdbId, QStringList languages);
    QCoro::Task<QUrl> download(OnlineSubtitleResult result);

    // The search URL (exposed for tests).
    QUrl searchUrl(const QString &query, std::optional<int> year, const std::optional<QString> &imdbId,
                   const QStringList &languages) const;
    // The file name to write: the last component of the reply's name, else
    // of the result's, made safe; "subtitle.srt" when neither is usable.
    static QString safeFileName(const std::optional<QString> &replyName, const QString &resultName);
    QString downloadFolder() const;

private:
    QPointer<OpenSubtitlesAuth> m_auth;
    QNetworkAccessManager *m_manager = nullptr;
    std::unique_ptr<QTemporaryDir> m_tempDir;
};

} // namespace kalvane
