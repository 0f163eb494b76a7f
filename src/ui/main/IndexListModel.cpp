/*
 * Shows a chosen, ordered set of a source model's rows by holding only their source row numbers
 * and fetching the data from the source on demand. New lists arrive through setRows, which
 * compares old and new and tells views an append, runs of insertions or removals, a single
 * removal, or a reset. Changed source data is passed on as a change of every shown row. Each edit
 * of the row list sits between the matching begin and end calls, as Qt's views require.
 */
#include "ui/main/IndexListModel.h"

#include <algorithm>

namespace kalvane {

IndexListModel::IndexListModel(QAbstractItemModel *source, QObject *parent)
    : QAbstractListModel(parent), m_source(source)
{
    // Favourite flags and other row data change in place.
    if (source)
        connect(source, &QAbstractItemModel::dataChanged, this, &IndexListModel::refreshAll);
}

// The source is held weakly, so once it is destroyed every role reads as an empty value.
// SourceRowRole is answered here and the rest go to the source's column 0.
QVariant IndexListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size() || !m_source)
        return {};
    const int src = m_rows[index.row()];
    if (role == SourceRowRole)
        return src;
    return m_source->data(m_source->index(src, 0), role);
}

QHash<int, QByteArray> IndexListModel::roleNames() const
{
    QHash<int, QByteArray> names = m_source ? m_source->roleNames() : QHash<int, QByteArray>();
    names.insert(SourceRowRole, "sourceRow");
    return names;
}

namespace {
// Past this many runs, telling each costs the views more than rebuilding.
constexpr int kMaxRuns = 256;
} // namespace

// Walks the longer list once, matching the shorter one in order and gathering the unmatched
// positions into runs. Old [1,2,3,4,5] and new [1,4] give the runs {1,2} and {4,1}.
bool IndexListModel::findRuns(const QVector<int> &rows, QVector<Run> &runs, bool &insert) const
{
    // The shorter list must be the longer one with runs taken out.
    insert = rows.size() > m_rows.size();
    const QVector<int> &longer = insert ? rows : m_rows;
    const QVector<int> &shorter = insert ? m_rows : rows;
    const int n = int(longer.size());
    const int m = int(shorter.size());
    // The runs are emptied on failure because setRows emits rowsSettled whenever any are left.
    auto fail = [&runs] {
        runs.clear();
        return false;
    };
    int j = 0;
    for (int i = 0; i < n; ++i) {
        if (j < m && longer[i] == shorter[j]) {
            ++j;
            continue;
        }
        if (!runs.isEmpty() && runs.last().first + runs.last().count == i) {
            ++runs.last().count;
        } else {
            // The limit is on separate runs, not rows: a run already begun may grow to any length.
            if (runs.size() == kMaxRuns)
                return fail();
            runs.append({i, 1});
        }
        // What is left of the longer list cannot cover the rest of the shorter one.
        if (n - i - 1 < m - j)
            return fail();
    }
    return j == m || fail();
}

void IndexListModel::setRows(QVector<int> rows, bool fine)
{
    const int oldCount = int(m_rows.size());
    const int newCount = int(rows.size());
    if (rows == m_rows)
        return;
    // An empty old list is a prefix of any new one, so a first fill is told as an insertion and
    // not as a reset.
    const bool extends = newCount > oldCount && std::equal(m_rows.cbegin(), m_rows.cend(), rows.cbegin());
    QVector<Run> runs;
    bool insert = false;
    if (extends) {
        beginInsertRows({}, oldCount, newCount - 1);
        m_rows = std::move(rows);
        endInsertRows();
    } else if (fine && newCount != oldCount && findRuns(rows, runs, insert)) {
        // Each step leaves a list views can read: removals from the back
        // (earlier runs keep their places), insertions from the front
        // (runs are at their places in the new list).
        m_changing = true;
        // For [1,4] becoming [1,2,3,4,5], the run {1,2} goes in first and gives [1,2,3,4], which
        // puts position 4 in place for the run {4,1}.
        if (insert) {
            for (const Run &r : std::as_const(runs)) {
                beginInsertRows({}, r.first, r.first + r.count - 1);
                m_rows.insert(r.first, r.count, 0);
                std::copy_n(rows.cbegin() + r.first, r.count, m_rows.begin() + r.first);
                endInsertRows();
            }
        } else {
            for (auto it = runs.crbegin(); it != runs.crend(); ++it) {
                beginRemoveRows({}, it->first, it->first + it->count - 1);
                m_rows.remove(it->first, it->count);
                endRemoveRows();
            }
        }
        m_changing = false;
    } else if (newCount == oldCount - 1) {
        // One row went (a favourite removed from the favourites list).
        int at = 0;
        while (at < newCount && m_rows[at] == rows[at])
            ++at;
        // After the first difference the rest must match shifted by one. Old [3,7,9] and new [3,9]
        // differ at 1, and 9 equals 9, so row 1 is removed. If the last row went, both remainders
        // are empty and match.
        if (std::equal(rows.cbegin() + at, rows.cend(), m_rows.cbegin() + at + 1)) {
            beginRemoveRows({}, at, at);
            m_rows = std::move(rows);
            endRemoveRows();
        } else {
            beginResetModel();
            m_rows = std::move(rows);
            endResetModel();
        }
    } else {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
    }
    if (oldCount != newCount)
        emit countChanged();
    // Sent after countChanged and with changing() false again, so listeners see the final list.
    if (!runs.isEmpty())
        emit rowsSettled();
}

void IndexListModel::insertRow(int at, int sourceRow)
{
    if (at < 0 || at > m_rows.size())
        return;
    beginInsertRows({}, at, at);
    m_rows.insert(at, sourceRow);
    endInsertRows();
    emit countChanged();
}

void IndexListModel::removeRowAt(int at)
{
    if (at < 0 || at >= m_rows.size())
        return;
    beginRemoveRows({}, at, at);
    m_rows.remove(at);
    endRemoveRows();
    emit countChanged();
}

// The changed range in the source is ignored, since its rows may be shown at other positions. An
// empty list has no valid first and last index to report.
void IndexListModel::refreshAll()
{
    if (!m_rows.isEmpty())
        emit dataChanged(index(0), index(int(m_rows.size()) - 1));
}

QVariantMap IndexListModel::get(int row) const
{
    QVariantMap map;
    if (row < 0 || row >= m_rows.size())
        return map;
    const QHash<int, QByteArray> names = roleNames();
    for (auto it = names.cbegin(); it != names.cend(); ++it)
        map.insert(QString::fromLatin1(it.value()), data(index(row), it.key()));
    return map;
}

} // namespace kalvane
