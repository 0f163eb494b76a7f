/*
 * Runs the search and download flows behind the subtitle sheet. A search takes the trimmed query
 * and the chosen codes, awaits the provider in a coroutine, then replaces the rows and moves the
 * state on; a download awaits the file, hands it to the subtitle manager and reports through
 * banners that timers clear. Both coroutines can outlive the model, so they hold weak pointers and
 * test them after a wait before touching members. Session values are not stored here: they are
 * read from the provider's auth object, whose signals are passed on as sessionChanged.
 */
#include "OnlineSubtitleSearchModel.h"

#include "SubtitleResultFormat.h"
#include "app/LanguageManager.h"
#include "subtitles/OpenSubtitlesAuth.h"
#include "subtitles/SubtitleManager.h"
#include "ui/servers/ServerInput.h"

namespace kalvane {

namespace {
// The lookup happens when a banner is raised, and the banner then keeps the resulting string.
QString text(const char *key) { return LanguageManager::shared()->localized(QString::fromLatin1(key)); }
} // namespace

// The order of this table is the order of the codes sent with a search and of the chips and rows
// shown, since the selection itself is an unordered set.
const QList<OnlineSubtitleSearchModel::LanguageOption> &OnlineSubtitleSearchModel::availableLanguages()
{
    static const QList<LanguageOption> list{
        {"en", "English"}, {"hr", "Croatian"}, {"sr", "Serbian"}, {"bs", "Bosnian"}, {"sl", "Slovenian"},
        {"de", "German"}, {"fr", "French"}, {"es", "Spanish"}, {"it", "Italian"}, {"ru", "Russian"},
        {"pt", "Portuguese"}, {"nl", "Dutch"}, {"pl", "Polish"}, {"tr", "Turkish"}, {"ar", "Arabic"},
        {"zh-CN", "Chinese (Simplified)"}, {"ja", "Japanese"}, {"ko", "Korean"}};
    return list;
}

// Ends by calling setProvider with null, which hooks up the shared provider's auth signals, so a
// model that is never given a provider still reports session changes.
OnlineSubtitleSearchModel::OnlineSubtitleSearchModel(QObject *parent) : QAbstractListModel(parent)
{
    m_errorTimer.setSingleShot(true);
    m_successTimer.setSingleShot(true);
    connect(&m_errorTimer, &QTimer::timeout, this, [this] {
        m_downloadError.reset();
        emit bannersChanged();
    });
    connect(&m_successTimer, &QTimer::timeout, this, [this] {
        m_downloadSuccess.reset();
        emit bannersChanged();
    });
    setProvider(nullptr);
}

// Drops the links to the previous auth object first, otherwise its changes would keep raising
// sessionChanged here. Disconnecting a handle that was never connected does nothing, which covers
// the first call.
void OnlineSubtitleSearchModel::setProvider(OpenSubtitlesProvider *p)
{
    for (auto &c : m_authConnections)
        disconnect(c);
    m_provider = p;
    // Goes through provider() rather than the argument, so null means the shared provider and not
    // no provider.
    OpenSubtitlesAuth *auth = provider() ? provider()->auth() : nullptr;
    if (auth) {
        m_authConnections[0] = connect(auth, &OpenSubtitlesAuth::isLoggedInChanged, this, &OnlineSubtitleSearchModel::sessionChanged);
        m_authConnections[1] = connect(auth, &OpenSubtitlesAuth::remainingDownloadsChanged, this, &OnlineSubtitleSearchModel::sessionChanged);
        m_authConnections[2] = connect(auth, &OpenSubtitlesAuth::configurationChanged, this, &OnlineSubtitleSearchModel::sessionChanged);
    }
    // Sent even without an auth object, because login, configuration and quota may all read
    // differently after the switch.
    emit sessionChanged();
}

// The weak pointer turns null when a provider that was set is destroyed, and calls then fall back
// to the shared one.
OpenSubtitlesProvider *OnlineSubtitleSearchModel::provider() const
{
    return m_provider ? m_provider.data() : OpenSubtitlesProvider::shared();
}

SubtitleManager *OnlineSubtitleSearchModel::manager() const
{
    return m_manager ? m_manager.data() : SubtitleManager::shared();
}

int OnlineSubtitleSearchModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_results.size());
}

QVariant OnlineSubtitleSearchModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_results.size())
        return {};
    const OnlineSubtitleResult &r = m_results.at(index.row());
    switch (role) {
    case IdRole: return r.id;
    case TitleRole: return r.title;
    case FileNameRole: return r.fileName;
    case LanguageRole: return r.language;
    case LanguageCodeRole: return r.languageCode;
    case BadgeTextRole: return subtitleformat::badgeText(r.languageCode);
    case BadgeColorRole: return subtitleformat::languageColor(r.languageCode);
    case DownloadsTextRole:
        // An unknown count and a count of zero both give an empty string; the rating below follows
        // the same rule.
        return r.downloads && *r.downloads >= 1 ? subtitleformat::formatCount(*r.downloads) : QString();
    case RatingTextRole: return r.rating && *r.rating > 0 ? subtitleformat::ratingText(*r.rating) : QString();
    case IsHDRole: return r.isHD;
    // With no download running the optional is empty and equals no id, not even an empty one.
    case IsDownloadingRole: return m_downloadingId == r.id;
    default: return {};
    }
}

QHash<int, QByteArray> OnlineSubtitleSearchModel::roleNames() const
{
    return {{IdRole, "resultId"},           {TitleRole, "title"},           {FileNameRole, "fileName"},
            {LanguageRole, "language"},     {LanguageCodeRole, "languageCode"}, {BadgeTextRole, "badgeText"},
            {BadgeColorRole, "badgeColor"}, {DownloadsTextRole, "downloadsText"}, {RatingTextRole, "ratingText"},
            {IsHDRole, "isHD"},             {IsDownloadingRole, "isDownloading"}};
}

void OnlineSubtitleSearchModel::setMovieTitle(const QString &title)
{
    // Setting the same title again leaves the query alone, so text the user has typed survives; a
    // different title overwrites it.
    if (m_movieTitle == title)
        return;
    m_movieTitle = title;
    emit movieTitleChanged();
    // The field starts with the title.
    setSearchQuery(title);
}

void OnlineSubtitleSearchModel::setSearchQuery(const QString &query)
{
    if (m_query == query)
        return;
    m_query = query;
    emit searchQueryChanged();
}

// Trims the same way as performSearch, so a query of blanks alone counts as empty in both.
bool OnlineSubtitleSearchModel::canSearch() const { return !serverinput::trimBlanks(m_query).isEmpty(); }

QString OnlineSubtitleSearchModel::searchStateText() const
{
    switch (m_state) {
    case SearchState::idle: return QStringLiteral("idle");
    case SearchState::searching: return QStringLiteral("searching");
    case SearchState::results: return QStringLiteral("results");
    case SearchState::empty: return QStringLiteral("empty");
    case SearchState::error: return QStringLiteral("error");
    }
    return QString();
}

// Walks the table instead of the set, which gives the same order for the same selection each time.
QStringList OnlineSubtitleSearchModel::selectedLanguages() const
{
    QStringList out;
    for (const auto &o : availableLanguages())
        if (m_selected.contains(o.id))
            out << o.id;
    return out;
}

QVariantList OnlineSubtitleSearchModel::selectedLanguageChips() const
{
    QVariantList out;
    for (const auto &o : availableLanguages())
        if (m_selected.contains(o.id))
            out.append(QVariantMap{{QStringLiteral("code"), o.id}, {QStringLiteral("name"), o.name}});
    return out;
}

QVariantList OnlineSubtitleSearchModel::languageRows() const
{
    QVariantList out;
    for (const auto &o : availableLanguages())
        out.append(QVariantMap{{QStringLiteral("code"), o.id},
                               {QStringLiteral("name"), o.name},
                               {QStringLiteral("badge"), o.id.left(2).toUpper()},
                               {QStringLiteral("selected"), m_selected.contains(o.id)}});
    return out;
}

bool OnlineSubtitleSearchModel::isLoggedIn() const
{
    auto *p = provider();
    return p && p->auth() && p->auth()->isLoggedIn();
}

bool OnlineSubtitleSearchModel::isConfigured() const
{
    auto *p = provider();
    return p && p->auth() && p->auth()->isConfigured();
}

QString OnlineSubtitleSearchModel::quotaText() const
{
    auto *p = provider();
    if (!p || !p->auth())
        return QString();
    // The optional is tested for presence, not for its value, so a reported 0 shows as "0" and not
    // as the dash.
    const auto remaining = p->auth()->remainingDownloads();
    // Unknown until the service has said.
    const QString number = remaining ? QString::number(*remaining) : QStringLiteral("–");
    return LanguageManager::shared()->format(QStringLiteral("subtitle.downloads_left"), {number});
}

// An unknown quota is not exhausted: no value gives false, 0 gives true, 3 gives false.
bool OnlineSubtitleSearchModel::quotaExhausted() const
{
    auto *p = provider();
    return p && p->auth() && p->auth()->remainingDownloads() && *p->auth()->remainingDownloads() <= 0;
}

void OnlineSubtitleSearchModel::setTimeScale(double scale)
{
    // Zero and negative factors are ignored. A timer already running keeps its length, since the
    // factor is applied when a timer starts.
    if (scale <= 0 || scale == m_timeScale)
        return;
    m_timeScale = scale;
    emit timeScaleChanged();
}

// Leaving out the error clears the text of an earlier failure. The signal goes out even when the
// state stays the same, because the error text and the result count are announced by it too.
void OnlineSubtitleSearchModel::setState(SearchState state, const QString &error)
{
    m_state = state;
    m_errorText = error;
    emit searchStateChanged();
}

void OnlineSubtitleSearchModel::setDownloadingId(const std::optional<QString> &id)
{
    // Without a change there is no signal and no row refresh.
    if (m_downloadingId == id)
        return;
    m_downloadingId = id;
    emit downloadingIdChanged();
    // The whole range is refreshed because two rows can change at once, the one that stops and the
    // one that starts. An empty list is skipped, as it has no first or last index.
    if (!m_results.isEmpty())
        emit dataChanged(index(0), index(int(m_results.size()) - 1), {IsDownloadingRole});
}

void OnlineSubtitleSearchModel::showError(const QString &text)
{
    m_downloadError = text;
    emit bannersChanged();
    // Restarted by each new banner: an older clear never cuts a newer one short.
    m_errorTimer.start(scaled(errorClearMs));
}

void OnlineSubtitleSearchModel::showSuccess(const QString &text)
{
    m_downloadSuccess = text;
    emit bannersChanged();
    m_successTimer.start(scaled(successClearMs));
}

// Clears old banners together with their timers, then starts the request. The previous rows stay
// in the model until the reply arrives.
void OnlineSubtitleSearchModel::performSearch()
{
    const QString query = serverinput::trimBlanks(m_query);
    if (query.isEmpty())
        return;
    m_downloadError.reset();
    m_downloadSuccess.reset();
    m_errorTimer.stop();
    m_successTimer.stop();
    emit bannersChanged();
    setState(SearchState::searching);
    // Raised before the request starts, so a search still waiting is outdated from here on.
    const quint64 generation = ++m_searchGeneration;
    const QStringList languages = selectedLanguages();
    runSearch(generation, query, languages);
}

// The arguments are taken by value because the coroutine goes on after performSearch has returned
// and its locals are gone.
QCoro::Task<> OnlineSubtitleSearchModel::runSearch(quint64 generation, QString query, QStringList languages)
{
    QPointer<OnlineSubtitleSearchModel> self(this);
    QPointer<OpenSubtitlesProvider> p(provider());
    if (!p)
        co_return;
    QList<OnlineSubtitleResult> results;
    std::optional<QString> error;
    bool noResults = false;
    try {
        const std::optional<int> year;
        const std::optional<QString> imdb;
        results = co_await p->search(query, year, imdb, languages);
    } catch (const OSProviderError &e) {
        // The provider reports finding nothing as an exception; it becomes the empty state, not an
        // error.
        if (e.kind() == OSProviderError::Kind::noResults)
            noResults = true;
        else
            error = e.description();
    } catch (const Error &e) {
        error = e.description();
    }
    // A newer search owns the page.
    if (!self || generation != m_searchGeneration)
        co_return;
    // The rows are replaced before the state is set, so whoever reads the result count on
    // searchStateChanged gets the new number.
    beginResetModel();
    m_results = noResults || error ? QList<OnlineSubtitleResult>() : results;
    endResetModel();
    if (error)
        setState(SearchState::error, *error);
    else if (m_results.isEmpty())
        setState(SearchState::empty);
    else
        setState(SearchState::results);
}

void OnlineSubtitleSearchModel::toggleLanguage(const QString &code)
{
    if (m_selected.contains(code)) {
        // From "en" and "hr", toggling "hr" leaves "en"; toggling "en" then changes nothing and
        // sends no signal.
        if (m_selected.size() < 2)
            return; // the last language stays
        m_selected.remove(code);
    } else {
        m_selected.insert(code);
    }
    emit selectedLanguagesChanged();
}

void OnlineSubtitleSearchModel::downloadAndLoad(int row)
{
    if (row < 0 || row >= m_results.size())
        return;
    // Only a quota the service has reported as used up is refused here.
    if (quotaExhausted()) {
        showError(text("subtitle.limit_reached"));
        return;
    }
    // A copy, because a search finishing during the download replaces the list and the row number
    // would no longer lead to this result.
    const OnlineSubtitleResult result = m_results.at(row);
    setDownloadingId(result.id);
    m_downloadError.reset();
    m_downloadSuccess.reset();
    emit bannersChanged();
    runDownload(result);
}

QCoro::Task<> OnlineSubtitleSearchModel::runDownload(OnlineSubtitleResult result)
{
    QPointer<OnlineSubtitleSearchModel> self(this);
    QPointer<OpenSubtitlesProvider> p(provider());
    QPointer<SubtitleManager> m(manager());
    if (!p || !m)
        co_return;
    QUrl file;
    try {
        file = co_await p->download(result);
    } catch (const Error &e) {
        // The model may be gone by now, in which case there is no one to tell and the failure ends
        // here.
        if (self) {
            setDownloadingId(std::nullopt);
            showError(e.description());
        }
        co_return;
    }
    // A finished download is loaded even when the sheet has closed.
    if (!m)
        co_return;
    const bool loaded = co_await m->loadSubtitle(file);
    if (!self)
        co_return;
    setDownloadingId(std::nullopt);
    if (loaded) {
        showSuccess(text("subtitle.loaded_prefix") + result.fileName);
        // Written with this-> because the local bool of the same name hides the signal.
        emit this->loaded(file);
        // The delay is shorter than the success banner's time, 1500 against 2000 ms, so the banner
        // is still up when closing is requested. The timer is tied to the model and dies with it.
        QTimer::singleShot(scaled(dismissDelayMs), this, [self] {
            if (self)
                emit self->dismissRequested();
        });
    } else {
        showError(text("subtitle.load_failed"));
    }
}

} // namespace kalvane
