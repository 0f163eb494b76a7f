#pragma once

#include <QAbstractListModel>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace kalvane {

// The rows [lower, upper) of a list model, with the source's roles plus
// "carouselIndex" (the row in the source). Moving the window inserts and
// removes rows at its ends, so the cards that stay keep their delegates.
class CarouselWindowModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    static constexpr int CarouselIndexRole = Qt::UserRole + 2000;

    explicit CarouselWindowModel(QObject *parent = nullptr);

    void setSource(QAbstractItemModel *source);
    QAbstractItemModel *source() const { return m_source; }
    // Moves the window; a change of the source itself is the caller's to report.
    void setRange(int lower, int upper);
    // Starts the window over (a jump: none of the built cards stays).
    void resetRange(int lower, int upper);
    // The source changed in a way rows at the ends cannot describe: the
    // window takes its new size at its end and every row's data changes, so
    // the views keep their delegates instead of building them all again.
    void refreshRange(int lower, int upper);
    int lower() const { return m_lower; }
    int upper() const { return m_upper; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return m_upper - m_lower; }

signals:
    void countChanged();

private:
    void onSourceDataChanged(const QModelIndex &from, const QModelIndex &to, const QList<int> &roles);

    QPointer<QAbstractItemModel> m_source;
    QMetaObject::Connection m_dataConnection;
    int m_lower = 0;
    int m_upper = 0;
};

} // namespace kalvane
