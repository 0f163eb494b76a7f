#pragma once

#include "model/Channel.h"
#include "model/UserSource.h"
#include "ui/live/ChannelCardModel.h"
#include "ui/main/IndexListModel.h"

#include <QHash>
#include <QStandardItemModel>
#include <QStringList>
#include <QUrl>
#include <memory>

namespace kalvane::test {

// A channel list as the focus models read it: ids "c0".."c<n-1>" (or the
// ids given), and optionally a preview address per row.
class IdListModel : public QStandardItemModel
{
public:
    static constexpr int IdRole = Qt::UserRole + 1;
    static constexpr int PreviewRole = Qt::UserRole + 2;

    explicit IdListModel(int n = 0) { setItemRoleNames({{IdRole, "channelId"}, {PreviewRole, "previewURL"}}); setCount(n); }

    static QStringList ids(int n)
    {
        QStringList out;
        for (int i = 0; i < n; ++i)
            out << QStringLiteral("c%1").arg(i);
        return out;
    }
    void setCount(int n) { setIds(ids(n)); }
    // Replaces every row (a search changed the list).
    void setIds(const QStringList &ids, const QSet<QString> &withPreview = {})
    {
        beginResetModel();
        blockSignals(true);
        clear();
        setItemRoleNames({{IdRole, "channelId"}, {PreviewRole, "previewURL"}});
        for (const QString &id : ids) {
            auto *item = new QStandardItem;
            item->setData(id, IdRole);
            if (withPreview.contains(id))
                item->setData(QUrl(QStringLiteral("http://127.0.0.1:1/preview.mp4")), PreviewRole);
            appendRow(item);
        }
        blockSignals(false);
        endResetModel();
    }
};

// The list as the layouts get it in the app: channels named "c0".."c<n-1>"
// behind the content area's row model and the card model, where a search
// change is told in runs of removed or inserted rows.
class SearchedList
{
public:
    explicit SearchedList(int n)
    {
        for (const QString &name : IdListModel::ids(n)) {
            Channel c;
            c.id = QUuid::createUuid();
            c.name = name;
            m_names.insert(uuidText(c.id), name);
            m_channels << c;
        }
        m_cards = std::make_unique<ChannelCardModel>(
            &m_rows,
            [this](int row) -> const Channel * {
                const int source = m_rows.sourceRow(row);
                return source >= 0 ? &m_channels[source] : nullptr;
            },
            ChannelCardModel::Dependencies{});
        setIds(IdListModel::ids(n));
    }
    ChannelCardModel *cards() const { return m_cards.get(); }
    // Shows these channels, as a search typed or deleted would.
    void setIds(const QStringList &names)
    {
        QVector<int> rows;
        for (const QString &name : names)
            rows << name.mid(1).toInt();
        m_rows.setRows(rows, true);
    }
    // The name of the channel with this id text ("" for none).
    QString name(const QString &id) const { return m_names.value(id); }

private:
    QList<Channel> m_channels;
    QHash<QString, QString> m_names;
    IndexListModel m_rows{nullptr};
    std::unique_ptr<ChannelCardModel> m_cards;
};

} // namespace kalvane::test
