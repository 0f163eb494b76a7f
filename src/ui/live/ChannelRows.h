#pragma once

#include <QAbstractItemModel>
#include <QList>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>

namespace kalvane {

class ChannelCardModel;

// What the focus models read of a channel list: its length and the id at a
// row. Fast on a ChannelCardModel; any other model is read by its
// "channelId" role.
class ChannelRows
{
public:
    void setModel(QAbstractItemModel *model);
    QAbstractItemModel *model() const { return m_model; }
    int count() const;
    QString idAt(int row) const;
    // The channel's preview stream address (already checked), empty for none.
    QUrl previewAt(int row) const;
    // The row of `id`, trying `hint` first; -1 when gone.
    int rowOf(const QString &id, int hint) const;
    // A change is being told in runs: wait for settled() before reading it.
    bool changing() const;
    // The card model (its rowsSettled ends a change told in runs), null for other models.
    ChannelCardModel *cards() const { return m_cards; }
    // Calls `changed` on `receiver` whenever the list's rows change; a search
    // change told in runs is reported once, when complete.
    template <typename Receiver>
    QList<QMetaObject::Connection> watch(Receiver *receiver, void (Receiver::*changed)()) const
    {
        return watch(receiver, [receiver, changed] { (receiver->*changed)(); });
    }
    QList<QMetaObject::Connection> watch(QObject *receiver, const std::function<void()> &changed) const;

private:
    QPointer<QAbstractItemModel> m_model;
    ChannelCardModel *m_cards = nullptr;
    int m_idRole = -1;
    int m_previewRole = -1;
};

} // namespace kalvane
