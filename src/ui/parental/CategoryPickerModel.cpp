/*
 * Supplies a list view with the live or VOD categories from SourceManager and their blocked state
 * from ParentalControlManager. The rows are a filtered snapshot that rebuild() refills when the
 * catalogue, the type or the search text changes. The blocked and adult flags are not stored:
 * data() works them out on each read, so a change in the manager only needs refreshFlags() to make
 * views read them again. Actions write to the manager and leave the rows alone.
 */
#include "ui/parental/CategoryPickerModel.h"

#include "app/LanguageManager.h"
#include "parental/ParentalControlManager.h"
#include "parental/ParentalMatching.h"
#include "sources/SourceManager.h"

namespace kalvane {

CategoryPickerModel::CategoryPickerModel(QObject *parent) : QAbstractListModel(parent) {}

int CategoryPickerModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat, so a valid parent, meaning an item, has no rows of its own.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant CategoryPickerModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case IdRole:
        return row.id;
    case Qt::DisplayRole:
    case NameRole:
        return row.name;
    case BlockedRole:
        return isBlocked(row.id);
    case AdultMarkRole:
        // The mark depends on the auto-detect setting, whereas blockAllAdult() applies the same
        // name test without it.
        return m_parental && m_parental->autoDetectAdultContent() && parental::pickerLooksAdult(row.name);
    default:
        return {};
    }
}

QHash<int, QByteArray> CategoryPickerModel::roleNames() const
{
    return {{IdRole, "categoryId"}, {NameRole, "name"}, {BlockedRole, "blocked"}, {AdultMarkRole, "adultMark"}};
}

void CategoryPickerModel::setParental(ParentalControlManager *parental)
{
    if (m_parental == parental)
        return;
    // Without this the previous manager would go on triggering refreshes here.
    if (m_parental)
        disconnect(m_parental, nullptr, this, nullptr);
    m_parental = parental;
    if (m_parental)
        connect(m_parental, &ParentalControl::changed, this, &CategoryPickerModel::refreshFlags);
    emit parentalChanged();
    refreshFlags();
}

void CategoryPickerModel::setSources(SourceManager *sources)
{
    if (m_sources == sources)
        return;
    if (m_sources)
        disconnect(m_sources, nullptr, this, nullptr);
    m_sources = sources;
    if (m_sources) {
        connect(m_sources, &SourceManager::categoriesChanged, this, &CategoryPickerModel::rebuild);
        connect(m_sources, &SourceManager::vodCategoriesChanged, this, &CategoryPickerModel::rebuild);
    }
    emit sourcesChanged();
    rebuild();
}

void CategoryPickerModel::setType(int type)
{
    // Every value except vod becomes live, so 7 is stored as 0 and counts as no change when live
    // is already selected.
    type = type == vod ? vod : live;
    if (m_type == type)
        return;
    m_type = type;
    emit typeChanged();
    rebuild();
    // blockedCount() picks its list by m_type, so the number can change here although no block
    // did.
    emit blockedCountChanged();
}

void CategoryPickerModel::setSearchText(const QString &text)
{
    if (m_search == text)
        return;
    m_search = text;
    emit searchTextChanged();
    rebuild();
}

QString CategoryPickerModel::title() const
{
    return m_type == vod ? L(QStringLiteral("parental.picker.vod")) : L(QStringLiteral("parental.picker.live"));
}

int CategoryPickerModel::blockedCount() const
{
    if (!m_parental)
        return 0;
    return m_type == vod ? m_parental->blockedVODCount() : m_parental->blockedLiveCount();
}

QString CategoryPickerModel::badgeText() const
{
    return LanguageManager::shared()->format(QStringLiteral("parental.ui.n_blocked"), {blockedCount()});
}

// The id is the key that blocks are stored under: the name for live, the catalogue id for VOD. Two
// live categories with the same name therefore share one blocked state.
QList<CategoryPickerModel::Row> CategoryPickerModel::allCategories() const
{
    QList<Row> rows;
    if (!m_sources)
        return rows;
    if (m_type == vod) {
        for (const VODCategory &c : m_sources->vodCategories())
            rows.append({c.id, c.name});
    } else {
        for (const Category &c : m_sources->categories())
            rows.append({c.name, c.name});
    }
    return rows;
}

bool CategoryPickerModel::isBlocked(const QString &id) const
{
    if (!m_parental)
        return false;
    return m_type == vod ? m_parental->blockedVODCategories().contains(id)
                         : m_parental->blockedLiveCategories().contains(id);
}

void CategoryPickerModel::rebuild()
{
    // Kept to compare sizes afterwards: a search that swaps five rows for five others resets the
    // model but emits no countChanged.
    const int before = int(m_rows.size());
    beginResetModel();
    m_rows.clear();
    // The list is a temporary that lives until the loop ends, so its rows can be moved out.
    for (Row &row : allCategories()) {
        if (m_search.isEmpty() || row.name.contains(m_search, Qt::CaseInsensitive))
            m_rows.append(std::move(row));
    }
    endResetModel();
    if (before != m_rows.size())
        emit countChanged();
}

void CategoryPickerModel::refreshFlags()
{
    // An empty list has no last row to name, as its index would be -1.
    if (!m_rows.isEmpty())
        emit dataChanged(index(0), index(int(m_rows.size()) - 1), {BlockedRole, AdultMarkRole});
    emit blockedCountChanged();
}

void CategoryPickerModel::toggle(const QString &id)
{
    if (!m_parental)
        return;
    if (m_type == vod)
        m_parental->toggleVODCategory(id);
    else
        m_parental->toggleLiveCategory(id);
}

void CategoryPickerModel::blockAllAdult()
{
    if (!m_parental)
        return;
    // Starting from the current set keeps blocks made by hand, and inserting an id that is already
    // there changes nothing.
    QSet<QString> set = m_type == vod ? m_parental->blockedVODCategories() : m_parental->blockedLiveCategories();
    for (const Row &row : allCategories()) {
        if (parental::pickerLooksAdult(row.name))
            set.insert(row.id);
    }
    if (m_type == vod)
        m_parental->setBlockedVODCategories(set);
    else
        m_parental->setBlockedLiveCategories(set);
}

void CategoryPickerModel::unblockAll()
{
    if (!m_parental)
        return;
    // Only the selected type is emptied; blocks of the other type stay.
    if (m_type == vod)
        m_parental->setBlockedVODCategories({});
    else
        m_parental->setBlockedLiveCategories({});
}

} // namespace kalvane
