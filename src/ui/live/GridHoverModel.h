#pragma once

#include "ui/live/ChannelRows.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace kalvane {

// The channel grid's hover: the card under the pointer is highlighted and
// reported as the focused channel; a click selects. A card's leave clears
// only its own highlight, and a hovered channel that leaves the list takes
// the reported focus with it.
class GridHoverModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QAbstractItemModel *model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(QString hoveredId READ hoveredId NOTIFY hoverChanged)
    Q_PROPERTY(int hoveredRow READ hoveredRow NOTIFY hoverChanged)
public:
    explicit GridHoverModel(QObject *parent = nullptr);

    QAbstractItemModel *model() const { return m_rows.model(); }
    void setModel(QAbstractItemModel *model);
    QString hoveredId() const { return m_hoveredId; }
    int hoveredRow() const { return m_hoveredRow; }

    Q_INVOKABLE void enter(int row);
    Q_INVOKABLE void leave(int row);
    Q_INVOKABLE void click(int row);
    // The grid left the screen: no hover, and nothing reported to take back.
    Q_INVOKABLE void reset();

signals:
    void modelChanged();
    void hoverChanged();
    // The channel under the pointer; -1 when the reported one is gone.
    void focusReported(int row);
    void selected(int row);

private:
    void listChanged();
    void setHover(const QString &id, int row);

    ChannelRows m_rows;
    QList<QMetaObject::Connection> m_modelConnections;
    QString m_hoveredId;
    int m_hoveredRow = -1;
    QString m_reportedId;
};

} // namespace kalvane
