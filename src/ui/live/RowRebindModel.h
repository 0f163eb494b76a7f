#pragma once

#include <QAbstractListModel>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace kalvane {

class ChannelCardModel;

// The card model's rows for a view that never reuses its delegates (Qt
// 6.4's GridView builds every card that comes into view anew). While
// `rebind` is set, a search change the cards tell in runs reaches the view
// as a change of every row's data plus the rows added or taken at the end,
// so the cards on screen are refilled in place instead of destroyed and
// built again. Otherwise, and for every other change, the view is told
// exactly what the cards tell.
class RowRebindModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kalvane::ChannelCardModel *cards READ cards WRITE setCards NOTIFY cardsChanged)
    Q_PROPERTY(bool rebind READ rebind WRITE setRebind NOTIFY rebindChanged)
public:
    explicit RowRebindModel(QObject *parent = nullptr);

    ChannelCardModel *cards() const { return m_cards; }
    void setCards(ChannelCardModel *cards);
    bool rebind() const { return m_rebind; }
    void setRebind(bool rebind);

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : m_count; }
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void cardsChanged();
    void rebindChanged();

private:
    // Whether this source change is one of the runs held back for the settle.
    bool holding();
    void settle();
    void reset();

    QPointer<ChannelCardModel> m_cards;
    QList<QMetaObject::Connection> m_connections;
    int m_count = 0;
    bool m_rebind = false;
    bool m_held = false;
};

} // namespace kalvane
