#pragma once

#include <QObject>

class QQmlEngine;
class QJSEngine;
#include <QtQml/qqmlregistration.h>

namespace kalvane {

// The delays of the live browser in one place, so tests can shorten them.
struct BrowserTimings
{
    int hoverRestMs = 150;       // shelf: the pointer rests this long before focus follows
    int previewRevealMs = 1200;  // shelf: focused this long before the preview shows
    int previewReadyMs = 100;    // preview: playing this long before it fades in
    double predictionSeconds = 0.15; // tower drag: release velocity × this = the predicted rest of the throw

    BrowserTimings scaled(double factor) const
    {
        BrowserTimings t = *this;
        t.hoverRestMs = int(hoverRestMs * factor);
        t.previewRevealMs = int(previewRevealMs * factor);
        t.previewReadyMs = int(previewReadyMs * factor);
        return t;
    }
};

// The same values for QML (the preview's ready mark lives there). One
// process-wide instance; tests set shorter values on it.
class LiveTimings : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int previewReadyMs READ previewReadyMs NOTIFY changed)
public:
    static LiveTimings *shared();
    static LiveTimings *create(QQmlEngine *, QJSEngine *);

    const BrowserTimings &timings() const { return m_timings; }
    void setTimings(const BrowserTimings &t);
    // Multiplies every delay of the defaults (tests).
    Q_INVOKABLE void setScale(double factor) { setTimings(BrowserTimings().scaled(factor)); }

    int previewReadyMs() const { return m_timings.previewReadyMs; }

signals:
    void changed();

private:
    explicit LiveTimings(QObject *parent = nullptr) : QObject(parent) {}
    BrowserTimings m_timings;
};

} // namespace kalvane
