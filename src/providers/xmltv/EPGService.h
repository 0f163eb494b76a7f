#pragma once

#include "model/Channel.h"
#include "model/EPGProgram.h"
#include "providers/xmltv/GuideNameIndex.h"
#include "providers/xmltv/ProgramTable.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <array>
#include <memory>
#include <optional>
#include <vector>

class QNetworkAccessManager;
class QNetworkReply;
class QTemporaryFile;

namespace kalvane {

class Clock;
class SettingsStore;
struct XMLTVParseResult;

// The programme guide of the connected Xtream server: downloads the server's
// XMLTV document, keeps it in a disk cache, parses it off the main thread and
// publishes the result. All state lives on the main thread.
class EPGService : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    // Invalid while no guide was published yet.
    Q_PROPERTY(QDateTime lastUpdate READ lastUpdateValue NOTIFY lastUpdateChanged)
    // Empty while there is no error.
    Q_PROPERTY(QString error READ errorText NOTIFY errorChanged)
    Q_PROPERTY(QString loadingStatus READ loadingStatus NOTIFY loadingStatusChanged)
    Q_PROPERTY(bool isReady READ isReady NOTIFY isReadyChanged)
    // Number of guide channels with at least one programme.
    Q_PROPERTY(int channelCount READ channelCount NOTIFY programsChanged)

public:
    // Channel id -> programmes, held compactly; reads like a hash of lists.
    using ProgramMap = ProgramTable;

    // Why the last load failed, for a message in the user's language.
    enum class LoadFailure {
        none,
        invalidAddress, // the server address makes no guide address
        httpStatus,     // the server answered with an error status
        refused,        // the connection was refused
        hostNotFound,
        network,        // another transport error; the error text says which
        timedOut,
        tooLarge,
        incomplete,     // fewer bytes than announced
        invalidData,    // not a guide document
        file,           // the download could not be written; the error text says why
    };

    // `settings` may be null (times without an offset are then read as UTC and
    // no detected offset is stored); `clock` null means the system clock; an
    // empty `cacheDirectory` means defaultCacheDirectory().
    EPGService(SettingsStore *settings, Clock *clock, const QString &cacheDirectory = QString(),
               QObject *parent = nullptr);
    ~EPGService() override;

    // The process-wide instance; one with default collaborators is made on
    // first use when the composition root set none.
    static EPGService *shared();
    static void setShared(EPGService *service);

    // <user cache dir>/EPGCache
    static QString defaultCacheDirectory();

    // Loads the guide of an Xtream account (from the disk cache when it is
    // fresh, else from "<serverURL>/xmltv.php"). Never throws; the outcome is
    // published. Returns at once while a load for the same server and account
    // runs, or when that server's guide was published less than 300 s ago
    // (unless `forceRefresh`). A refresh started after a cache hit older than
    // an hour runs on after this returns.
    QCoro::Task<void> loadEPG(QString username, QString password, QString serverURL,
                              bool forceRefresh = false);
    // Stops a running load (its download is aborted, nothing is published
    // and no error is shown); the published guide stays.
    void cancelLoading();

    // Published state.
    const ProgramMap &programs() const { return m_programs; }
    const QHash<QString, QString> &channelMapping() const { return m_channelMapping; }
    bool isLoading() const { return m_isLoading; }
    std::optional<QDateTime> lastUpdate() const { return m_lastUpdate; }
    QDateTime lastUpdateValue() const { return m_lastUpdate.value_or(QDateTime()); }
    std::optional<QString> error() const { return m_error; }
    QString errorText() const { return m_error.value_or(QString()); }
    // Valid while error() is set.
    LoadFailure loadFailure() const { return m_failure; }
    int failureHttpStatus() const { return m_failureStatus; }
    QString loadingStatus() const { return m_loadingStatus; }
    bool isReady() const { return m_isReady; }
    int channelCount() const { return int(m_programs.size()); }

    // Lookup. Answers are remembered per normalised channel name (misses too)
    // until the next publication.
    QList<EPGProgram> programs(const Channel &channel) const;
    std::optional<EPGProgram> currentProgram(const Channel &channel) const;
    std::optional<EPGProgram> nextProgram(const Channel &channel) const;
    // The guide channel (index into `programs()`) a channel's lookups answer
    // from, -1 for none.
    int guideChannelIndex(const Channel &channel) const;

    // Rebuilds the name index from `programs` and `channelMapping`.
    void buildNameIndex();
    // The matcher behind guideChannelIndex, for the published guide; null
    // before the first. Shared read-only, so a worker may use it.
    std::shared_ptr<const GuideNameIndex> nameIndex() const { return m_nameIndex; }

    static QString normalizeChannelName(const QString &name);
    static QSet<QString> significantWords(const QString &name);

    // Disk cache: "epg_<key>.xml" and "epg_<key>.meta" in the cache directory.
    QString cacheDirectory() const { return m_cacheDir; }
    QString cacheFilePath(const QString &serverURL, const QString &extension) const;
    // A stable non-negative hash of the server URL text.
    static quint64 cacheKey(const QString &serverURL);

    // Download limits; tests shorten them.
    void setTimeouts(int inactivityMs, int totalMs);
    void setMaxDownloadBytes(qint64 bytes);
    qint64 maxDownloadBytes() const { return m_maxDownloadBytes; }

signals:
    void programsChanged();
    void isLoadingChanged();
    void lastUpdateChanged();
    void errorChanged();
    void loadingStatusChanged();
    void isReadyChanged();

private:
    struct CacheMeta
    {
        double savedAt = 0;
        qint64 size = -1;
    };
    std::optional<CacheMeta> readMeta(const QString &serverURL) const;
    double ageHours(const CacheMeta &meta) const;
    // Path of the cached document when it is complete and younger than maxAgeHours.
    std::optional<QString> cachedDocument(const QString &serverURL, double maxAgeHours) const;
    bool isCacheOlderThan(const QString &serverURL, double hours) const;
    bool commitToCache(const std::shared_ptr<QTemporaryFile> &temp, const QString &serverURL, qint64 size);

    QCoro::Task<void> downloadAndParse(QString serverURL, QUrl url, QString key, quint64 generation);
    QCoro::Task<XMLTVParseResult> parseOffThread(QString path);
    void applyParsedGuide(XMLTVParseResult &&result, const QString &suffix, const QString &key);
    void finishWithError(const QString &text, quint64 generation, LoadFailure kind, int httpStatus = 0);
    void setLoading(bool value);
    void setStatus(const QString &text);
    void setError(const std::optional<QString> &text);

    SettingsStore *m_settings;
    Clock *m_clock;
    QString m_cacheDir;
    QNetworkAccessManager *m_nam;
    int m_inactivityTimeoutMs = 120000;
    int m_totalTimeoutMs = 300000;
    qint64 m_maxDownloadBytes = qint64(2) * 1024 * 1024 * 1024; // twice the largest guides seen

    quint64 m_generation = 0;
    QString m_runningKey;         // server + account of the running load
    QString m_publishedKey;       // server + account of the published guide
    QPointer<QNetworkReply> m_activeReply;

    ProgramMap m_programs;
    QHash<QString, QString> m_channelMapping;
    bool m_isLoading = false;
    std::optional<QDateTime> m_lastUpdate;
    std::optional<QString> m_error;
    LoadFailure m_failure = LoadFailure::none;
    int m_failureStatus = 0;
    QString m_loadingStatus;
    bool m_isReady = false;

    // A programme made from the table, kept while it stays the answer.
    struct HeldProgram
    {
        qsizetype index = -1;
        EPGProgram program;
    };
    struct HeldList
    {
        int channel = -1;
        QList<EPGProgram> list;
    };
    std::optional<EPGProgram> heldProgram(int channel, qsizetype index, std::vector<HeldProgram> &held) const;

    std::shared_ptr<const GuideNameIndex> m_nameIndex;
    mutable QHash<QString, int> m_fuzzyMatchCache;
    mutable QHash<QString, QString> m_normalizedNames; // channel name -> normalised, for views that redraw often
    // Now and next per guide channel, and the last lists handed out, so views
    // that ask again and again get the same values without rebuilding them.
    mutable std::vector<HeldProgram> m_current;
    mutable std::vector<HeldProgram> m_next;
    mutable std::array<HeldList, 8> m_recentLists;
    mutable size_t m_recentListNext = 0;
};

} // namespace kalvane
