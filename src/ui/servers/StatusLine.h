#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

namespace kalvane {

// One status text with its own clear timer. A new message restarts or stops
// the timer, so a clear meant for an older message never empties a newer one.
class StatusLine : public QObject
{
    Q_OBJECT
public:
    explicit StatusLine(QObject *parent = nullptr);

    QString text() const { return m_text; }
    // Shows `text`; clears it after `clearAfterMs` (never when < 0).
    void show(const QString &text, int clearAfterMs = -1);
    void clear();
    bool clearPending() const { return m_timer.isActive(); }

signals:
    void textChanged();

private:
    QString m_text;
    QTimer m_timer;
};

} // namespace kalvane
