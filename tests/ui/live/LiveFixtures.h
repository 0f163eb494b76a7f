#pragma once

#include <QStandardItemModel>
#include <QStringList>
#include <QUrl>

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

} // namespace kalvane::test
