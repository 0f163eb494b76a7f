#include "ui/live/ChannelRows.h"

#include "ui/live/ChannelCardModel.h"

namespace kalvane {

void ChannelRows::setModel(QAbstractItemModel *model)
{
    m_model = model;
    m_cards = qobject_cast<ChannelCardModel *>(model);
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

bool ChannelRows::changing() const
{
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
    if (idAt(hint) == id)
        return hint;
    const int n = count();
    for (int r = 0; r < n; ++r)
        if (idAt(r) == id)
            return r;
    return -1;
}

} // namespace kalvane
