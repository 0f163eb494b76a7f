#pragma once

#include <QAbstractListModel>
#include <QPointer>
#include <QVector>
#include <QtQml/qqmlregistration.h>

namespace kalvane {

// A list model showing chosen rows of one of the source manager's list
// models, in the order given. Roles are the source's, plus "sourceRow".
// Rows appended to the end are inserted; other changes reset the model,
// unless the caller asks for a fine change (see setRows).
class IndexListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    explicit IndexListModel(QAbstractItemModel *source, QObject *parent = nullptr);

    static constexpr int SourceRowRole = Qt::UserRole + 1000;

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return int(m_rows.size()); }

    const QVector<int> &rows() const { return m_rows; }
    // The source row shown at `row`, or -1.
    int sourceRow(int row) const { return row >= 0 && row < m_rows.size() ? m_rows[row] : -1; }
    // The first shown row holding `sourceRow`, or -1.
    int rowOf(int sourceRow) const { return int(m_rows.indexOf(sourceRow)); }

    // Takes the new rows, telling views the smallest change it can name.
    // With `fine`, a list that only lost or only gained rows (a search
    // narrowed or widened) is told as removals or insertions in runs, so
    // views keep the delegates of the rows that stay.
    void setRows(QVector<int> rows, bool fine = false);
    // One row shown at `at` (0..count) or taken away, told as that row alone.
    void insertRow(int at, int sourceRow);
    void removeRowAt(int at);
    // True while setRows tells a change in several steps: the rows are then
    // between the old list and the new one, and rowsSettled follows.
    bool changing() const { return m_changing; }
    // The source's data of every shown row may have changed.
    void refreshAll();

    // The data of one row for QML (role name -> value).
    Q_INVOKABLE QVariantMap get(int row) const;

signals:
    void countChanged();
    // A change told in several steps is complete.
    void rowsSettled();

private:
    struct Run
    {
        int first;
        int count;
    };
    // The runs that turn the rows into `rows` by removals only (or insertions
    // only); false when it takes both, or more runs than pay off.
    bool findRuns(const QVector<int> &rows, QVector<Run> &runs, bool &insert) const;

    QPointer<QAbstractItemModel> m_source;
    QVector<int> m_rows;
    bool m_changing = false;
};

} // namespace kalvane
