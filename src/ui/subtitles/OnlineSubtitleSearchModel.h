/*
 * Exposes the sheet's state to QML as a list model with properties that share a few notify
 * signals: one signal covers state, error text and result count, another both banners, and another
 * login, configuration and quota. Setters and invokables change members and emit, while searches
 * and downloads finish later and report through the same signals. The provider and the subtitle
 * manager are held weakly and are never owned.
 */
#pragma once

#include "subtitles/OpenSubtitlesProvider.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace kalvane {

class OpenSubtitlesAuth;
class SubtitleManager;

// The online subtitle search sheet: the query, the chosen languages, the
// search state and the results (one row each), downloads and their banners.
class OnlineSubtitleSearchModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString movieTitle READ movieTitle WRITE setMovieTitle NOTIFY movieTitleChanged)
    Q_PROPERTY(QString searchQuery READ searchQuery WRITE setSearchQuery NOTIFY searchQueryChanged)
    Q_PROPERTY(bool canSearch READ canSearch NOTIFY searchQueryChanged)
    Q_PROPERTY(QString searchState READ searchStateText NOTIFY searchStateChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY searchStateChanged)
    Q_PROPERTY(int resultCount READ resultCount NOTIFY searchStateChanged)
    Q_PROPERTY(QVariantList selectedLanguageChips READ selectedLanguageChips NOTIFY selectedLanguagesChanged)
    Q_PROPERTY(QVariantList languageRows READ languageRows NOTIFY selectedLanguagesChanged)
    Q_PROPERTY(QString downloadingId READ downloadingId NOTIFY downloadingIdChanged)
    Q_PROPERTY(QString downloadError READ downloadError NOTIFY bannersChanged)
    Q_PROPERTY(QString downloadSuccess READ downloadSuccess NOTIFY bannersChanged)
    Q_PROPERTY(bool isLoggedIn READ isLoggedIn NOTIFY sessionChanged)
    Q_PROPERTY(bool isConfigured READ isConfigured NOTIFY sessionChanged)
    Q_PROPERTY(QString quotaText READ quotaText NOTIFY sessionChanged)
    Q_PROPERTY(bool quotaExhausted READ quotaExhausted NOTIFY sessionChanged)
    Q_PROPERTY(double timeScale READ timeScale WRITE setTimeScale NOTIFY timeScaleChanged)

public:
    // Idle is only the starting state. A search sets searching and then ends in results, empty or
    // error; nothing goes back to idle.
    enum class SearchState { idle, searching, results, empty, error };
    Q_ENUM(SearchState)
    enum Role { IdRole = Qt::UserRole + 1, FileNameRole, LanguageRole, LanguageCodeRole, BadgeTextRole,
                BadgeColorRole, DownloadsTextRole, RatingTextRole, IsHDRole, IsDownloadingRole, TitleRole };

    // The id is the code sent to the provider and kept in the selection; the name is for display
    // and is not translated.
    struct LanguageOption { QString id; QString name; };
    static const QList<LanguageOption> &availableLanguages();

    // These three times are in milliseconds before the time scale is applied.
    static constexpr int errorClearMs = 4000;
    static constexpr int successClearMs = 2000;
    static constexpr int dismissDelayMs = 1500;

    explicit OnlineSubtitleSearchModel(QObject *parent = nullptr);
    // Collaborators (the shared ones when not set).
    void setProvider(OpenSubtitlesProvider *provider);
    // A download picks up the manager when it starts, so one already running keeps the manager it
    // began with.
    void setSubtitleManager(SubtitleManager *manager) { m_manager = manager; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QString movieTitle() const { return m_movieTitle; }
    void setMovieTitle(const QString &title);
    QString searchQuery() const { return m_query; }
    void setSearchQuery(const QString &query);
    bool canSearch() const;
    SearchState searchState() const { return m_state; }
    QString searchStateText() const;
    QString errorText() const { return m_errorText; }
    // Announced by searchStateChanged, so the rows must be replaced before the state is set.
    int resultCount() const { return int(m_results.size()); }
    QList<OnlineSubtitleResult> results() const { return m_results; }
    QStringList selectedLanguages() const; // in table order
    QVariantList selectedLanguageChips() const;
    QVariantList languageRows() const;
    // QML sees an empty string when nothing is downloading; the two banner getters below treat a
    // missing banner the same way.
    QString downloadingId() const { return m_downloadingId.value_or(QString()); }
    QString downloadError() const { return m_downloadError.value_or(QString()); }
    QString downloadSuccess() const { return m_downloadSuccess.value_or(QString()); }
    bool isLoggedIn() const;
    bool isConfigured() const;
    QString quotaText() const;
    bool quotaExhausted() const;
    double timeScale() const { return m_timeScale; }
    void setTimeScale(double scale);

    Q_INVOKABLE void performSearch();
    Q_INVOKABLE void toggleLanguage(const QString &code);
    Q_INVOKABLE void downloadAndLoad(int row);
    // Empties only the query; the results, the state and the banners stay as they are.
    Q_INVOKABLE void clearQuery() { setSearchQuery(QString()); }

signals:
    void movieTitleChanged();
    void searchQueryChanged();
    void searchStateChanged();
    void selectedLanguagesChanged();
    void downloadingIdChanged();
    void bannersChanged();
    // Sent when the provider is set and whenever its auth object reports a change in login,
    // remaining downloads or configuration.
    void sessionChanged();
    void timeScaleChanged();
    // The file was loaded (its location), and the sheet should close.
    void loaded(const QUrl &file);
    // Comes a short while after loaded, and only when the file was loaded; after a failure the
    // sheet stays open with its error banner.
    void dismissRequested();

private:
    QCoro::Task<> runSearch(quint64 generation, QString query, QStringList languages);
    QCoro::Task<> runDownload(OnlineSubtitleResult result);
    void setState(SearchState state, const QString &error = QString());
    void setDownloadingId(const std::optional<QString> &id);
    void showError(const QString &text);
    void showSuccess(const QString &text);
    // Fractions are cut off: 4000 at 0.25 gives 1000, and 1500 at 0.001 gives 1.
    int scaled(int ms) const { return std::max(0, int(ms * m_timeScale)); }
    OpenSubtitlesProvider *provider() const;
    SubtitleManager *manager() const;

    // Null here means the shared object is used, whether none was set or the one set has been
    // destroyed.
    QPointer<OpenSubtitlesProvider> m_provider;
    QPointer<SubtitleManager> m_manager;
    // One handle each for login, remaining downloads and configuration, kept so that setProvider
    // can undo them.
    QMetaObject::Connection m_authConnections[3];
    QString m_movieTitle;
    QString m_query;
    SearchState m_state = SearchState::idle;
    QString m_errorText;
    // Replaced as a whole inside a model reset, never row by row.
    QList<OnlineSubtitleResult> m_results;
    // Never becomes empty: it starts with two codes and toggleLanguage refuses to remove the last.
    QSet<QString> m_selected{QStringLiteral("en"), QStringLiteral("hr")};
    // Holds the result's id rather than its row, so the mark stays with the right result when the
    // list is replaced.
    std::optional<QString> m_downloadingId;
    std::optional<QString> m_downloadError;
    std::optional<QString> m_downloadSuccess;
    // The number of the latest search; a reply carrying an older number is dropped.
    quint64 m_searchGeneration = 0;
    double m_timeScale = 1.0;
    // One timer for each banner, so a new error does not change when a success message goes away.
    QTimer m_errorTimer;
    QTimer m_successTimer;
};

} // namespace kalvane
