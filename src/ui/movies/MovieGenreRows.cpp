/*
 * Serves a flat list of genre rows to QML. New contents come in through sync(), which compares
 * them with the rows held and picks either a model reset or change signals for single rows.
 */
#include "ui/movies/MovieGenreRows.h"

namespace kalvane {

int MovieGenreRows::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant MovieGenreRows::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size())
        return {};
    const Row &r = m_rows.at(index.row());
    switch (role) {
    case NameRole: return r.name;
    case CountRole: return r.count;
    case CurrentRole: return r.current;
    default: return {};
    }
}

QHash<int, QByteArray> MovieGenreRows::roleNames() const
{
    return {{NameRole, "genreName"}, {CountRole, "genreCount"}, {CurrentRole, "isCurrent"}};
}

void MovieGenreRows::sync(const QList<Row> &rows)
{
    // Names are compared by position, so the same genres in another order also reset. The size
    // test ends the loop before it could index past the end of m_rows.
    bool sameNames = rows.size() == m_rows.size();
    for (qsizetype i = 0; sameNames && i < rows.size(); ++i)
        sameNames = rows[i].name == m_rows[i].name;
    if (!sameNames) {
        beginResetModel();
        m_rows = rows;
        endResetModel();
        return;
    }
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows[i] == m_rows[i])
            continue;
        m_rows[i] = rows[i];
        emit dataChanged(index(int(i)), index(int(i)), {CountRole, CurrentRole});
    }
}

} // namespace kalvane
