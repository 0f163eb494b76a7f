#pragma once

#include "ui/guide/GuideGridModel.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QVector>
#include <QtQml/qqmlregistration.h>

namespace kalvane {

// The cells of one programme row near the visible range, held in slots that
// are never removed: a cell that leaves the range frees its slot (programme
// index -1, hidden) and a cell that joins takes a free one, so scrolling
// along the day re-binds a few cell items instead of making and destroying
// them. A row handed to another channel re-binds its slots in order; the
// clock only updates the statuses that changed.
class GuideRowCells : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(GuideGridModel *grid READ grid WRITE setGrid NOTIFY gridChanged)
    Q_PROPERTY(int row READ row WRITE setRow NOTIFY rowChanged)
    // The view's left edge and width in row coordinates: cells join when they
    // come within one `step` of the visible range and are kept until they are
    // one view width away, the ends moved in whole steps, so each scroll step
    // hands over a cell or two at the ends, and a row that enters the view
    // makes only the cells near it.
    Q_PROPERTY(double viewX READ viewX WRITE setViewX NOTIFY viewChanged)
    Q_PROPERTY(double viewWidth READ viewWidth WRITE setViewWidth NOTIFY viewChanged)
    Q_PROPERTY(double step READ step WRITE setStep NOTIFY viewChanged)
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
    double viewX() const { return m_viewX; }
    void setViewX(double x);
    double viewWidth() const { return m_viewWidth; }
    void setViewWidth(double width);
    double step() const { return m_step; }
    void setStep(double step);
    // The range of cells to keep, [x0, x1), and the one cells join in.
    double x0() const { return m_x0; }
    double x1() const { return m_x1; }
    double joinX0() const { return m_j0; }
    double joinX1() const { return m_j1; }
    // Keeps and makes the cells of [x0, x1).
    void setRange(double x0, double x1) { setRanges(x0, x1, x0, x1); }
    void setRanges(double x0, double x1, double joinX0, double joinX1);

    // The programme index of the topmost cell at `x` (row coordinates), -1 for none.
    Q_INVOKABLE int cellAt(double x) const;
    // A cell's geometry and tooltip by programme index: {x, width, tooltip}.
    Q_INVOKABLE QVariantMap cellInfo(int programIndex) const;

signals:
    void gridChanged();
    void rowChanged();
    void viewChanged();

private:
    // New content (another row, day, guide or clock tick): cells are updated in place.
    void replace();
    // Same content, another range: cells leave and join at the ends.
    void moveRange();
    void updateRange();
    // The clock moved: statuses and progress follow.
    void refreshStatus();
    // Emits one change per run of neighbouring slots in `which` (sorted).
    void notifySlots(const QVector<int> &which, const QList<int> &roles = {});

    QPointer<GuideGridModel> m_grid;
    int m_row = -1;
    double m_viewX = 0;
    double m_viewWidth = 0;
    double m_step = 200;
    double m_x0 = 0;
    double m_x1 = 0;
    double m_j0 = 0;
    double m_j1 = 0;
    QVector<GuideGridModel::Cell> m_cells; // slots; free ones have index -1
};

} // namespace kalvane
