#pragma once

#include "ui/guide/GuideGridModel.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QVector>
#include <QtQml/qqmlregistration.h>

namespace kalvane {

// The cells of one programme row near the visible range. A row that moves
// along the day only gains and loses cells at its ends, and a row handed to
// another channel (or refreshed by the clock) updates the cells it has, so
// scrolling rarely makes or destroys a cell item.
class GuideRowCells : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(GuideGridModel *grid READ grid WRITE setGrid NOTIFY gridChanged)
    Q_PROPERTY(int row READ row WRITE setRow NOTIFY rowChanged)
    Q_PROPERTY(double x0 READ x0 WRITE setX0 NOTIFY rangeChanged)
    Q_PROPERTY(double x1 READ x1 WRITE setX1 NOTIFY rangeChanged)
public:
    enum Role {
        ProgramIndexRole = Qt::UserRole + 1,
        CellXRole,
        CellWidthRole,
        TitleRole,
        StartTextRole,
        StatusRole,
        TitleMutedRole,
        ProgressRole,
    };

    explicit GuideRowCells(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    GuideGridModel *grid() const { return m_grid; }
    void setGrid(GuideGridModel *grid);
    int row() const { return m_row; }
    void setRow(int row);
    double x0() const { return m_x0; }
    void setX0(double x);
    double x1() const { return m_x1; }
    void setX1(double x);

    // The programme index of the topmost cell at `x` (row coordinates), -1 for none.
    Q_INVOKABLE int cellAt(double x) const;
    // A cell's geometry and tooltip by programme index: {x, width, tooltip}.
    Q_INVOKABLE QVariantMap cellInfo(int programIndex) const;

signals:
    void gridChanged();
    void rowChanged();
    void rangeChanged();

private:
    // New content (another row, day, guide or clock tick): cells are updated in place.
    void replace();
    // Same content, another range: cells leave and join at the ends.
    void moveRange();

    QPointer<GuideGridModel> m_grid;
    int m_row = -1;
    double m_x0 = 0;
    double m_x1 = 0;
    QVector<GuideGridModel::Cell> m_cells;
};

} // namespace kalvane
