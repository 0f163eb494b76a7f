/*
 * Mirrors a card model's rows one to one and can fold a run of inserts and removals into a single
 * update. The handlers connected in setCards() pass source signals on until holding() starts a
 * hold. From then on m_count, the row count the view knows, stays frozen until settle() tells the
 * difference at the end of the list, or reset() drops the hold.
 */
#include "ui/live/RowRebindModel.h"

#include "ui/live/ChannelCardModel.h"

#include <algorithm>

namespace kalvane {

RowRebindModel::RowRebindModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void RowRebindModel::setCards(ChannelCardModel *cards)
{
    if (m_cards == cards)
        return;
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    // The role names come from the cards too, so a new model needs a full reset, not just new
    // rows.
    beginResetModel();
    m_cards = cards;
    m_count = cards ? cards->rowCount() : 0;
    m_held = false;
    endResetModel();
    if (cards) {
        using M = QAbstractItemModel;
        // The signal before the change decides whether it is held. The one after it only reads
        // m_held, so a begin that was sent gets its matching end and a held one gets neither.
        m_connections << connect(cards, &M::rowsAboutToBeInserted, this, [this](const QModelIndex &, int first, int last) {
            if (!holding())
                beginInsertRows({}, first, last);
        });
        m_connections << connect(cards, &M::rowsInserted, this, [this] {
            if (m_held)
                return;
            m_count = m_cards->rowCount();
            endInsertRows();
        });
        m_connections << connect(cards, &M::rowsAboutToBeRemoved, this, [this](const QModelIndex &, int first, int last) {
            if (!holding())
                beginRemoveRows({}, first, last);
        });
        m_connections << connect(cards, &M::rowsRemoved, this, [this] {
            if (m_held)
                return;
            m_count = m_cards->rowCount();
            endRemoveRows();
        });
        m_connections << connect(cards, &M::dataChanged, this,
                                 [this](const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles) {
                                     // Dropping this loses nothing: settle() refreshes the rows
                                     // that stay, and rows it adds are read afresh.
                                     if (m_held)
                                         return;
                                     const int last = std::min(bottomRight.row(), m_count - 1);
                                     if (topLeft.row() <= last)
                                         emit dataChanged(index(topLeft.row()), index(last), roles);
                                 });
        m_connections << connect(cards, &M::modelReset, this, &RowRebindModel::reset);
        m_connections << connect(cards, &M::layoutChanged, this, &RowRebindModel::reset);
        m_connections << connect(cards, &M::rowsMoved, this, &RowRebindModel::reset);
        m_connections << connect(cards, &ChannelCardModel::rowsSettled, this, &RowRebindModel::settle);
        m_connections << connect(cards, &QObject::destroyed, this, [this] { setCards(nullptr); });
    }
    emit cardsChanged();
}

void RowRebindModel::setRebind(bool rebind)
{
    if (m_rebind == rebind)
        return;
    m_rebind = rebind;
    emit rebindChanged();
}

bool RowRebindModel::holding()
{
    // A hold starts only at an insert or removal made while the cards are changing. Once started
    // it lasts, even if rebind is switched off meanwhile.
    if (!m_held && m_rebind && m_cards->changing())
        m_held = true;
    return m_held;
}

void RowRebindModel::settle()
{
    if (!m_held)
        return;
    m_held = false;
    const int count = m_cards->rowCount();
    const int kept = std::min(count, m_count);
    // With 10 rows known and 7 now there, rows 7 to 9 are removed and 0 to 6 refreshed. With 12
    // there, rows 10 and 11 are inserted and 0 to 9 refreshed.
    if (count < m_count) {
        beginRemoveRows({}, count, m_count - 1);
        m_count = count;
        endRemoveRows();
    } else if (count > m_count) {
        beginInsertRows({}, m_count, count - 1);
        m_count = count;
        endInsertRows();
    }
    if (kept > 0)
        emit dataChanged(index(0), index(kept - 1));
}

void RowRebindModel::reset()
{
    beginResetModel();
    // The view rereads everything after a reset, so a settle() that follows must find no hold to
    // work off.
    m_held = false;
    m_count = m_cards ? m_cards->rowCount() : 0;
    endResetModel();
}

QVariant RowRebindModel::data(const QModelIndex &index, int role) const
{
    // Rows past the cards' end exist only while held runs settle.
    if (!m_cards || !index.isValid() || index.row() >= m_cards->rowCount())
        return {};
    return m_cards->data(m_cards->index(index.row(), 0), role);
}

QHash<int, QByteArray> RowRebindModel::roleNames() const
{
    return m_cards ? m_cards->roleNames() : QHash<int, QByteArray>();
}

} // namespace kalvane
