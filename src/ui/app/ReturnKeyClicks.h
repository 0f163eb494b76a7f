#pragma once

#include <QObject>
#include <QPointer>

class QQuickItem;

namespace kalvane {

// Return and Enter press the button that has the keyboard focus, as Space
// does: desktop users expect either key to work. Keys go on unchanged
// everywhere else (text fields, lists, carousels, menus of combo boxes).
// Installed once on the application by the composition root.
class ReturnKeyClicks : public QObject
{
    Q_OBJECT
public:
    explicit ReturnKeyClicks(QObject *parent = nullptr);
    ~ReturnKeyClicks() override;

    void install();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_installed = false;
    // The button whose Space press a Return press stood for, until released.
    QPointer<QQuickItem> m_pressed;
};

} // namespace kalvane
