#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace kalvane {

// The rows of the genre popover. Arriving entries change counts far more
// often than the set of genres: a count changes its row in place, so the
// popover keeps its delegates; only a new or vanished genre resets the list.
class MovieGenreRows : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by MovieToolbarModel")
public:
    enum Role { NameRole = Qt::UserRole + 1, CountRole, CurrentRole };
    struct Row
    {
        QString name;
        int count = 0;
        bool current = false;
        bool operator==(const Row &) const = default;
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Brings the rows to `rows`, changing rows in place while the names stay.
    void sync(const QList<Row> &rows);
    const QList<Row> &rows() const { return m_rows; }

private:
    QList<Row> m_rows;
};

} // namespace kalvane
