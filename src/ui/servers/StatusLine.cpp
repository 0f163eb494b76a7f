/*
 * Sets and empties one status text, emitting textChanged only when the text differs. Each show()
 * first cancels the pending single-shot timeout, which would otherwise call clear() on the new
 * message.
 */
#include "ui/servers/StatusLine.h"

namespace kalvane {

StatusLine::StatusLine(QObject *parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &StatusLine::clear);
}

void StatusLine::show(const QString &text, int clearAfterMs)
{
    m_timer.stop();
    if (clearAfterMs >= 0)
        m_timer.start(clearAfterMs);
    if (m_text != text) {
        m_text = text;
        emit textChanged();
    }
}

void StatusLine::clear()
{
    m_timer.stop();
    if (!m_text.isEmpty()) {
        m_text.clear();
        emit textChanged();
    }
}

} // namespace kalvane
