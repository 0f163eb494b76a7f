#pragma once

#include <QObject>
#include <functional>

class QWindow;

namespace kalvane {

// While installed, takes every Escape press of the application before
// shortcuts, popups and the focused item see it, and runs `action` on the
// next turn of the event loop (so the state it reads is the later one).
// Other keys pass unchanged, and so does Escape while a menu, popover or
// sheet that closes on Escape is open in the window (it closes, nothing else
// happens).
class EscapeKeyFilter : public QObject
{
    Q_OBJECT
public:
    explicit EscapeKeyFilter(std::function<void()> action, QObject *parent = nullptr);
    ~EscapeKeyFilter() override;

    void install();
    void remove();
    bool isInstalled() const { return m_installed; }

    // Takes `window` out of full screen, back to the state under it
    // (maximised stays maximised). False when it was not in full screen.
    static bool leaveFullScreen(QWindow *window);

protected:
    static bool popupOpen(QObject *watched);
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void()> m_action;
    bool m_installed = false;
};

} // namespace kalvane
