/*
 * Puts card-ready values on top of the rows of a source model. A row number goes through
 * `m_channelAt` to a `Channel`, and `data()` computes the card roles from it, asking the source
 * manager for favourites, the guide service for programmes and the clock for progress; lower roles
 * pass through to the source. Nothing computed is cached, so a favourite or guide signal only has
 * to reach `refresh()`, which tells views to ask again. `m_channelAt` and the source model have to
 * describe the same rows, so they are replaced together.
 */
#include "ui/live/ChannelCardModel.h"

#include "app/Clock.h"
#include "model/UserSource.h"
#include "providers/xmltv/EPGService.h"
#include "ui/app/AppServices.h"
#include "sources/SourceManager.h"
#include "ui/guide/GuideTime.h"
#include "ui/live/LiveCardText.h"
#include "ui/main/ContentAreaModel.h"
#include "ui/main/IndexListModel.h"
#include "ui/main/MainDependencies.h"

#include <QLocale>

namespace kalvane {

namespace {
// The roles `refresh()` announces. Logo, preview and initials are left out because they come from
// the channel itself, so a favourite or guide signal does not make views reload pictures.
const QList<int> kDerivedRoles = {ChannelCardModel::FavoriteRole, ChannelCardModel::HasProgramRole,
                                  ChannelCardModel::ProgramTitleRole, ChannelCardModel::ProgressRole,
                                  ChannelCardModel::AiringRole, ChannelCardModel::CategoryTextRole};

// The locale's short time, without seconds where the locale puts them in.
QString shortTime(const QDateTime &t)
{
    // "HH:mm:ss" becomes "HH:mm" and "h:mm:ss AP" becomes "h:mm AP"; a format without ":ss" is
    // used as it is.
    QString format = QLocale().timeFormat(QLocale::ShortFormat);
    format.remove(QStringLiteral(":ss"));
    return QLocale().toString(t.toLocalTime().time(), format);
}
} // namespace

ChannelCardModel::ChannelCardModel(QObject *parent)
    : QIdentityProxyModel(parent)
{
    // No rows yet: `m_channelAt` stays empty until `setContentArea()`, and until then
    // `channelAt()` gives null for every row.
    const MainDependencies app = MainDependencies::fromApp();
    Dependencies d;
    d.sources = app.sources;
    d.epg = app.epg;
    d.clock = AppServices::instance() ? AppServices::instance()->clock() : nullptr;
    setDependencies(d);
    connect(this, &QAbstractItemModel::rowsInserted, this, &ChannelCardModel::countChanged);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &ChannelCardModel::countChanged);
    connect(this, &QAbstractItemModel::modelReset, this, &ChannelCardModel::countChanged);
    connect(this, &QAbstractProxyModel::sourceModelChanged, this, &ChannelCardModel::watchSource);
}

ChannelCardModel::ChannelCardModel(QAbstractItemModel *rows, ChannelAt channelAt, Dependencies deps, QObject *parent)
    : QIdentityProxyModel(parent)
    , m_channelAt(std::move(channelAt))
{
    // The signals are connected before `setSourceModel()` so that the first model also reaches
    // `watchSource()` and `countChanged`. `m_channelAt` is already set by then, for views that
    // read rows during the reset.
    setDependencies(deps);
    connect(this, &QAbstractItemModel::rowsInserted, this, &ChannelCardModel::countChanged);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &ChannelCardModel::countChanged);
    connect(this, &QAbstractItemModel::modelReset, this, &ChannelCardModel::countChanged);
    connect(this, &QAbstractProxyModel::sourceModelChanged, this, &ChannelCardModel::watchSource);
    setSourceModel(rows);
}

void ChannelCardModel::setDependencies(Dependencies deps)
{
    // Dropping the old connections first keeps one signal from running `refresh()` twice and stops
    // replaced services from refreshing these rows.
    for (const auto &c : std::as_const(m_depConnections))
        disconnect(c);
    m_depConnections.clear();
    m_deps = deps;
    if (m_deps.sources) {
        m_depConnections << connect(m_deps.sources, &SourceManager::favoritesChanged, this, &ChannelCardModel::refresh);
        m_depConnections << connect(m_deps.sources, &SourceManager::currentSourceChanged, this, &ChannelCardModel::refresh);
    }
    if (m_deps.epg)
        m_depConnections << connect(m_deps.epg, &EPGService::programsChanged, this, &ChannelCardModel::refresh);
}

void ChannelCardModel::setContentArea(ContentAreaModel *area)
{
    if (m_contentArea == area)
        return;
    // The row lookup is replaced before the source model, because `setSourceModel()` resets the
    // model and views may read rows at once; the old lookup would answer with channels of the
    // previous area.
    m_contentArea = area;
    if (area) {
        // The lambda holds a guarded pointer, so once the area is destroyed a lookup yields null,
        // which callers treat as no channel.
        QPointer<ContentAreaModel> guard(area);
        m_channelAt = [guard](int row) -> const Channel * { return guard ? guard->channelAt(row) : nullptr; };
        setSourceModel(area->channelModel());
    } else {
        m_channelAt = nullptr;
        setSourceModel(nullptr);
    }
    emit contentAreaChanged();
    emit countChanged();
}

void ChannelCardModel::watchSource()
{
    // Runs on every change of source model. The previous list's connection is cut so its
    // `rowsSettled` is no longer forwarded; a source that is not an `IndexListModel` gets no
    // connection and counts as never changing.
    disconnect(m_settledConnection);
    if (auto *rows = qobject_cast<IndexListModel *>(sourceModel()))
        m_settledConnection = connect(rows, &IndexListModel::rowsSettled, this, &ChannelCardModel::rowsSettled);
}

bool ChannelCardModel::changing() const
{
    auto *rows = qobject_cast<IndexListModel *>(sourceModel());
    return rows && rows->changing();
}

QDateTime ChannelCardModel::now() const
{
    return (m_deps.clock ? m_deps.clock : Clock::system())->now();
}

QString ChannelCardModel::favoriteKey(const Channel &channel) const
{
    // Without a source manager the key is built with an empty source part; `isFavorite()` answers
    // false in that case before it looks at the key.
    return SourceManager::channelFavoriteKey(m_deps.sources ? m_deps.sources->favoritesSourceKey() : QString(), channel);
}

bool ChannelCardModel::isFavorite(const Channel &channel) const
{
    return m_deps.sources && m_deps.sources->favoriteChannelKeys().contains(favoriteKey(channel));
}

QVariant ChannelCardModel::data(const QModelIndex &index, int role) const
{
    // `LogoRole` is the lowest role added here, so one comparison separates the source's roles
    // from the card roles.
    if (role < LogoRole)
        return QIdentityProxyModel::data(index, role);
    const Channel *c = index.isValid() ? channelAt(index.row()) : nullptr;
    if (!c)
        return {};
    switch (Role(role)) {
    case LogoRole: return livecards::allowedLogoUrl(c->logoURL);
    case PreviewRole: return livecards::allowedPreviewUrl(c->previewURL);
    case FavoriteRole: return isFavorite(*c);
    case InitialsRole: return livecards::towerInitials(c->name);
    case UpperInitialsRole: return livecards::upperInitials(c->name);
    case LogoInitialsRole: return livecards::logoInitials(c->logoURL);
    case CategoryTextRole: return c->category;
    case HasProgramRole:
    case ProgramTitleRole:
    case ProgressRole:
    case AiringRole: {
        // The guide is asked again for each of these four roles, so one card showing all of them
        // causes four lookups.
        const std::optional<EPGProgram> p = m_deps.epg ? m_deps.epg->currentProgram(*c) : std::nullopt;
        if (role == HasProgramRole)
            return p.has_value();
        // Without a programme each role still returns its own type (empty text, 0.0 or false), so
        // a QML binding does not receive undefined.
        if (!p)
            return role == ProgramTitleRole ? QVariant(QString()) : role == ProgressRole ? QVariant(0.0) : QVariant(false);
        const QDateTime t = now();
        if (role == ProgramTitleRole)
            return p->title;
        if (role == ProgressRole)
            return p->progress(t);
        return programIsLive(*p, t);
    }
    }
    return {};
}

QHash<int, QByteArray> ChannelCardModel::roleNames() const
{
    QHash<int, QByteArray> names = QIdentityProxyModel::roleNames();
    names.insert(LogoRole, "cardLogo");
    names.insert(PreviewRole, "previewURL");
    names.insert(FavoriteRole, "favorite");
    names.insert(InitialsRole, "initials");
    names.insert(UpperInitialsRole, "upperInitials");
    names.insert(LogoInitialsRole, "logoInitials");
    names.insert(HasProgramRole, "hasProgram");
    names.insert(ProgramTitleRole, "programTitle");
    names.insert(ProgressRole, "progress");
    names.insert(AiringRole, "airing");
    names.insert(CategoryTextRole, "categoryText");
    return names;
}

QString ChannelCardModel::idAt(int row) const
{
    const Channel *c = channelAt(row);
    return c ? uuidText(c->id) : QString();
}

int ChannelCardModel::rowOfId(const QString &id, int hint) const
{
    // The id is parsed once and compared as a `QUuid`, which spares making text for every row.
    // `m_channelAt` is called directly since both the hint and the loop stay within 0 to n - 1. If
    // two rows show the same channel, a matching hint wins, otherwise the first row.
    if (id.isEmpty() || !m_channelAt)
        return -1;
    const QUuid uuid = QUuid::fromString(id);
    const int n = rowCount();
    if (hint >= 0 && hint < n) {
        if (const Channel *c = m_channelAt(hint); c && c->id == uuid)
            return hint;
    }
    for (int r = 0; r < n; ++r) {
        if (const Channel *c = m_channelAt(r); c && c->id == uuid)
            return r;
    }
    return -1;
}

bool ChannelCardModel::favoriteAt(int row) const
{
    const Channel *c = channelAt(row);
    return c && isFavorite(*c);
}

void ChannelCardModel::toggleFavorite(int row)
{
    const Channel *c = channelAt(row);
    if (!c || !m_deps.sources)
        return;
    const Channel channel = *c; // the toggle rewrites the lists `c` points into
    // Nothing is emitted here; the card's mark is read again when `favoritesChanged` reaches
    // `refresh()`.
    m_deps.sources->toggleChannelFavorite(channel);
}

QVariantMap ChannelCardModel::headerInfo(int row) const
{
    QVariantMap m;
    const Channel *c = channelAt(row);
    if (!c)
        return m;
    m.insert(QStringLiteral("name"), c->name);
    m.insert(QStringLiteral("initials"), livecards::upperInitials(c->name));
    m.insert(QStringLiteral("logo"), livecards::allowedLogoUrl(c->logoURL));
    // One clock reading serves both progress and airing, so the two cannot disagree about the
    // moment.
    const QDateTime t = now();
    if (m_deps.epg) {
        // Current and next are looked up separately, so a gap in the guide can leave only the next
        // programme. Keys of a missing programme are absent from the map, not empty.
        if (const auto p = m_deps.epg->currentProgram(*c)) {
            m.insert(QStringLiteral("currentTitle"), p->title);
            m.insert(QStringLiteral("currentStart"), shortTime(p->start));
            m.insert(QStringLiteral("progress"), p->progress(t));
            m.insert(QStringLiteral("airing"), programIsLive(*p, t));
        }
        if (const auto p = m_deps.epg->nextProgram(*c)) {
            m.insert(QStringLiteral("nextTitle"), p->title);
            m.insert(QStringLiteral("nextStart"), shortTime(p->start));
        }
    }
    return m;
}

double ChannelCardModel::fillWidth(double progress, double trackWidth) const
{
    return livecards::progressFillWidth(progress, trackWidth);
}

double ChannelCardModel::glintOffset(double progress, double trackWidth) const
{
    return livecards::glintOffset(progress, trackWidth);
}

void ChannelCardModel::refresh()
{
    // An empty model has no last row to name: n - 1 would be -1 and give an invalid index.
    const int n = rowCount();
    if (n > 0)
        emit dataChanged(index(0, 0), index(n - 1, 0), kDerivedRoles);
}

} // namespace kalvane
