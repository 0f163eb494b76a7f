#pragma once

#include "ui/live/RowWindowModel.h"

#include <QAbstractListModel>
#include <QPointer>

namespace kalvane {

// A window's rows laid into a fixed number of slots, source row r in slot
// r % slotCount, so a view with one delegate per slot never builds or
// destroys one as the window moves: the row that enters takes the slot of
// the row that left, and only that slot's data changes. Roles are the
// window's; an empty slot has "listRow" -1 and no other values, and a slot
// that empties is told only of its "listRow". There are no slots until the
// window first shows a row: views read the roles when they build the slots.
class RowSlotModel : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit RowSlotModel(int slotCount, QObject *parent = nullptr);

    void setWindow(RowWindowModel *window);
    // The source row in a slot, -1 for none.
    int rowInSlot(int slot) const { return m_open && slot >= 0 && slot < m_rows.size() ? m_rows[slot] : -1; }

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() || !m_open ? 0 : int(m_rows.size()); }
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    void reassign();
    void windowDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles);

    QPointer<RowWindowModel> m_window;
    QList<QMetaObject::Connection> m_connections;
    QList<int> m_rows;
    bool m_open = false;
};

} // namespace kalvane
