/*
 * Reads ids and preview addresses from a list model by row, and finds the row of an id.
 * `setModel()` decides the path: a `ChannelCardModel` answers ids directly, while another model is
 * read through role numbers found by name. `watch()` joins the model's row signals into one
 * callback.
 */
#include "ui/live/ChannelRows.h"

#include "ui/live/ChannelCardModel.h"

namespace kalvane {

void ChannelRows::setModel(QAbstractItemModel *model)
{
    m_model = model;
    m_cards = qobject_cast<ChannelCardModel *>(model);
    // Role names are looked up once here, so the model must already know them; -1 marks a role it
    // lacks.
    m_idRole = model ? model->roleNames().key(QByteArrayLiteral("channelId"), -1) : -1;
    m_previewRole = model ? model->roleNames().key(QByteArrayLiteral("previewURL"), -1) : -1;
}

int ChannelRows::count() const
{
    return m_model ? m_model->rowCount() : 0;
}

QString ChannelRows::idAt(int row) const
{
    if (!m_model || row < 0 || row >= m_model->rowCount())
        return {};
    if (m_cards)
        return m_cards->idAt(row);
    return m_model->data(m_model->index(row, 0), m_idRole).toString();
}

QList<QMetaObject::Connection> ChannelRows::watch(QObject *receiver, const std::function<void()> &changed) const
{
    QList<QMetaObject::Connection> connections;
    if (!m_model)
        return connections;
    const auto notify = [changed] { changed(); };
    connections << QObject::connect(m_model, &QAbstractItemModel::rowsInserted, receiver, notify);
    connections << QObject::connect(m_model, &QAbstractItemModel::rowsRemoved, receiver, notify);
    connections << QObject::connect(m_model, &QAbstractItemModel::rowsMoved, receiver, notify);
    connections << QObject::connect(m_model, &QAbstractItemModel::modelReset, receiver, notify);
    connections << QObject::connect(m_model, &QAbstractItemModel::layoutChanged, receiver, notify);
    // Row signals still arrive during a run. A receiver that returns while `changing()` is true
    // does its work when this one comes.
    if (m_cards)
        connections << QObject::connect(m_cards, &ChannelCardModel::rowsSettled, receiver, notify);
    return connections;
}

bool ChannelRows::changing() const
{
    // `m_cards` is a plain pointer; the guarded `m_model` turns null with the same object, so it
    // is tested first.
    return m_model && m_cards && m_cards->changing();
}

QUrl ChannelRows::previewAt(int row) const
{
    if (!m_model || m_previewRole < 0 || row < 0 || row >= m_model->rowCount())
        return {};
    return m_model->data(m_model->index(row, 0), m_previewRole).toUrl();
}

int ChannelRows::rowOf(const QString &id, int hint) const
{
    if (!m_model || id.isEmpty())
        return -1;
    if (m_cards)
        return m_cards->rowOfId(id, hint);
    // An out-of-range hint gives an empty id, which cannot equal the non-empty `id`.
    if (idAt(hint) == id)
        return hint;
    const int n = count();
    for (int r = 0; r < n; ++r)
        if (idAt(r) == id)
            return r;
    return -1;
}

} // namespace kalvane
