#pragma once

#include <QAbstractListModel>
#include <QPointer>

namespace kalvane {

// A few consecutive rows of a larger list model (the tower's window): the
// source's roles plus "listRow". Moving the range inserts and removes only
// the rows that enter or leave, so the rows that stay keep their delegates.
class RowWindowModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    static constexpr int SourceRowRole = Qt::UserRole + 3000;

    explicit RowWindowModel(QObject *parent = nullptr);

    void setSourceModel(QAbstractItemModel *source);
    // Shows source rows first..last (first > last: none).
    void setRange(int first, int last);
    int first() const { return m_first; }
    int count() const { return m_last >= m_first ? m_last - m_first + 1 : 0; }

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : count(); }
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();
    // After the rows shown changed (a new range or a new source), once the
    // inserts and removals that told it are all done.
    void rangeChanged();

private:
    void sourceDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles);
    void refreshAll();

    QPointer<QAbstractItemModel> m_source;
    QList<QMetaObject::Connection> m_connections;
    int m_first = 0;
    int m_last = -1;
};

} // namespace kalvane
