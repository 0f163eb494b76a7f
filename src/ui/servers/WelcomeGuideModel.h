/*
 * Exposes a small step-by-step guide to QML, with one counter as its whole state. Every property
 * that depends on the step shares the changed() signal, so one emission refreshes the page, its
 * buttons and its texts together. QML drives it through back() and forward(), and learns from
 * finished() that the user went past the last page.
 */
#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace kalvane {

// The three pages of the welcome guide; starts at the first page each time.
class WelcomeGuideModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int currentStep READ currentStep NOTIFY changed)
    Q_PROPERTY(int stepCount READ stepCount CONSTANT)
    Q_PROPERTY(QString icon READ icon NOTIFY changed)
    Q_PROPERTY(QColor color READ color NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(QString body READ body NOTIFY changed)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY changed)
    Q_PROPERTY(bool isLastStep READ isLastStep NOTIFY changed)
    Q_PROPERTY(QString forwardText READ forwardText NOTIFY changed)
    Q_PROPERTY(QString forwardIcon READ forwardIcon NOTIFY changed)
public:
    explicit WelcomeGuideModel(QObject *parent = nullptr);

    int currentStep() const { return m_step; }
    // The last-step test builds on this count, and the icon and colour arrays in the source file
    // hold one entry per step, so change them together.
    int stepCount() const { return 3; }
    QString icon() const;
    QColor color() const;
    QString title() const;
    QString subtitle() const;
    QString body() const;
    bool canGoBack() const { return m_step > 0; }
    bool isLastStep() const { return m_step == stepCount() - 1; }
    QString forwardText() const;
    QString forwardIcon() const;
    Q_INVOKABLE QColor stepColor(int step) const;

    Q_INVOKABLE void back();
    // Next page; on the last page the guide closes.
    Q_INVOKABLE void forward();

signals:
    void changed();
    void finished();

private:
    QString text(const char *field) const;
    int m_step = 0;
};

} // namespace kalvane
