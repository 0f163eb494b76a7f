/*
 * Serves a list of maps as a flat Qt list model, one map per server. The table in roles() ties
 * each role number to the map key that holds its value, and QML delegates bind to the same names.
 * Rows change only through setRows, which compares server ids in order and then either patches the
 * changed rows or resets the model.
 */
#include "ui/servers/ServerCardModel.h"

namespace kalvane {

namespace {
const QHash<int, QByteArray> &roles()
{
    // Each name must equal a key of the row map; a name missing there yields an empty value.
    static const QHash<int, QByteArray> table = {
        {ServerCardModel::ServerIdRole, "serverId"},
        {ServerCardModel::NameRole, "name"},
        {ServerCardModel::KindNameRole, "kindName"},
        {ServerCardModel::KindSymbolRole, "kindSymbol"},
        {ServerCardModel::AddressRole, "address"},
        {ServerCardModel::StatusRole, "status"},
        {ServerCardModel::IsDefaultRole, "isDefault"},
        {ServerCardModel::IsAvailableRole, "isAvailable"},
        {ServerCardModel::IsConnectedRole, "isConnected"},
        {ServerCardModel::LastTestedTextRole, "lastTestedText"},
        {ServerCardModel::BadgeVisibleRole, "badgeVisible"},
        {ServerCardModel::BadgeTextRole, "badgeText"},
        {ServerCardModel::BadgeDateRole, "badgeDate"},
        {ServerCardModel::BadgeLevelRole, "badgeLevel"},
        {ServerCardModel::BadgeTrialRole, "badgeTrial"},
        {ServerCardModel::StatusTextRole, "statusText"},
        {ServerCardModel::ConnectHintRole, "connectHint"},
    };
    return table;
}
} // namespace

int ServerCardModel::rowCount(const QModelIndex &parent) const
{
    // A flat list has no children, so a valid parent gets 0.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ServerCardModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    // An unknown role gives an empty name, which matches no key in the table's rows, so the result
    // is an invalid QVariant.
    return m_rows.at(index.row()).value(QString::fromLatin1(roles().value(role)));
}

QHash<int, QByteArray> ServerCardModel::roleNames() const
{
    return roles();
}

QString ServerCardModel::serverIdAt(int index) const
{
    // QList::value returns an empty map for an index out of range, so the id is then an empty
    // string.
    return m_rows.value(index).value(QStringLiteral("serverId")).toString();
}

void ServerCardModel::setRows(const QList<QVariantMap> &rows)
{
    auto ids = [](const QList<QVariantMap> &list) {
        QStringList out;
        for (const auto &r : list)
            out << r.value(QStringLiteral("serverId")).toString();
        return out;
    };
    // Order counts: [a, b] against [b, a] takes the reset below. Equal ids also mean equal length,
    // so both lists can be indexed together and the count cannot change.
    if (ids(rows) == ids(m_rows)) {
        for (int i = 0; i < rows.size(); ++i) {
            if (rows[i] != m_rows[i]) {
                m_rows[i] = rows[i];
                // Without a list of roles, views treat every role of the row as changed.
                emit dataChanged(index(i), index(i));
            }
        }
        return;
    }
    const int before = int(m_rows.size());
    beginResetModel();
    m_rows = rows;
    endResetModel();
    if (before != m_rows.size())
        emit countChanged();
}

} // namespace kalvane
