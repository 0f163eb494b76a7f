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

void IndexListModel::setRows(QVector<int> rows)
{
    const int oldCount = int(m_rows.size());
    const int newCount = int(rows.size());
    if (rows == m_rows)
        return;
    const bool extends = newCount > oldCount && std::equal(m_rows.cbegin(), m_rows.cend(), rows.cbegin());
    if (extends) {
        beginInsertRows({}, oldCount, newCount - 1);
        m_rows = std::move(rows);
        endInsertRows();
    } else if (newCount == oldCount - 1) {
        // One row went (a favourite removed from the favourites list).
        int at = 0;
        while (at < newCount && m_rows[at] == rows[at])
            ++at;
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
}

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
