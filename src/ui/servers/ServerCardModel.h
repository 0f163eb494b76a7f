#pragma once

#include <QAbstractListModel>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace kalvane {

// The cards of the start screen, one row per displayed server.
class ServerCardModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the start screen")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
public:
    enum Role {
        ServerIdRole = Qt::UserRole + 1,
        NameRole,
        KindNameRole,
        KindSymbolRole,
        AddressRole,
        StatusRole,
        IsDefaultRole,
        IsAvailableRole,
        IsConnectedRole,
        LastTestedTextRole,
        BadgeVisibleRole,
        BadgeTextRole,
        BadgeDateRole,
        BadgeLevelRole,
        BadgeTrialRole,
        StatusTextRole,
        ConnectHintRole,
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Replaces the rows; rows whose server stays in place are updated in place
    // so delegates keep their hover state.
    void setRows(const QList<QVariantMap> &rows);
    QVariantMap row(int index) const { return m_rows.value(index); }
    Q_INVOKABLE QString serverIdAt(int index) const;

signals:
    void countChanged();

private:
    QList<QVariantMap> m_rows;
};

} // namespace kalvane
