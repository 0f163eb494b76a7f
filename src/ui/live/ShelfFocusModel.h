#pragma once

#include "ui/live/ChannelRows.h"
#include "ui/live/LiveTimings.h"

#include <QObject>
#include <QSet>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

namespace kalvane {

// The shelf's focus: held by channel id, moved by a pointer resting on a
// card, by the left and right keys, and kept on a channel at the same place
// when the focused one leaves the list. Also owns the focused card's preview
// reveal and which cards already made their entry.
class ShelfFocusModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QAbstractItemModel *model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(QString focusedId READ focusedId NOTIFY focusChanged)
    Q_PROPERTY(int focusedRow READ focusedRow NOTIFY focusChanged)
    Q_PROPERTY(bool showPreview READ showPreview NOTIFY showPreviewChanged)
public:
    explicit ShelfFocusModel(QObject *parent = nullptr);

    QAbstractItemModel *model() const { return m_rows.model(); }
    void setModel(QAbstractItemModel *model);
    QString focusedId() const { return m_focusedId; }
    int focusedRow() const { return m_focusedRow; }
    bool showPreview() const { return m_showPreview; }
    bool revealPending() const { return m_revealTimer.isActive(); }
    void setTimings(const BrowserTimings &t) { m_timings = t; m_ownTimings = true; }

    // The shelf came on screen: focuses the first channel without scrolling.
    Q_INVOKABLE void start();
    // The shelf left the screen: reports nothing more; timers, preview,
    // focus and card entries start over at its next showing.
    Q_INVOKABLE void stop();
    // The pointer entered or left the card at `row`.
    Q_INVOKABLE void hoverEnter(int row);
    Q_INVOKABLE void hoverLeave(int row);
    // Keys; always taken.
    Q_INVOKABLE bool keyLeft() { moveFocus(-1); return true; }
    Q_INVOKABLE bool keyRight() { moveFocus(+1); return true; }
    Q_INVOKABLE bool activate();
    // A click on a card (or its play button): selects it, focus unchanged.
    Q_INVOKABLE void select(int row);
    // True the first time a card with this id appears (its entry animation).
    Q_INVOKABLE bool takeEntry(const QString &id);

signals:
    void modelChanged();
    void focusChanged();
    void showPreviewChanged();
    // The channel now focused, -1 when the shelf has none (empty list).
    void focusReported(int row);
    void selected(int row);
    // Centre the card at `row` (animated unless it is the first focus).
    void centreRequested(int row, bool animated);

private:
    void moveFocus(int offset);
    void focusChannel(int row, bool animated);
    void setFocus(const QString &id, int row);
    void listChanged();
    void hoverRested();
    void revealPreview();
    const BrowserTimings &timings() const { return m_ownTimings ? m_timings : LiveTimings::shared()->timings(); }

    ChannelRows m_rows;
    QList<QMetaObject::Connection> m_modelConnections;
    BrowserTimings m_timings;
    bool m_ownTimings = false;
    bool m_started = false;
    QString m_focusedId;
    int m_focusedRow = -1;
    bool m_reported = false; // a channel (not "none") was the last report
    QTimer m_hoverTimer;
    QString m_hoverId;
    int m_hoverRow = -1;
    QTimer m_revealTimer;
    bool m_showPreview = false;
    QSet<QString> m_entered;
};

} // namespace kalvane
