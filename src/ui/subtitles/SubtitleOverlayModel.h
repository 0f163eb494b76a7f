#pragma once

#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

namespace kalvane {

// The overlay's state: which text is drawn and whether it is visible, with
// the fades between cues. One restartable timer holds the one pending step,
// so a quick change back (X, "", X) never ends with nothing on screen.
class SubtitleOverlayModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString currentText READ currentText WRITE setCurrentText NOTIFY currentTextChanged)
    Q_PROPERTY(QString displayedText READ displayedText NOTIFY displayedTextChanged)
    Q_PROPERTY(bool isVisible READ isVisible NOTIFY visibilityChanged)
    // Duration of the running visibility change (0: at once).
    Q_PROPERTY(int fadeDuration READ fadeDuration NOTIFY visibilityChanged)
    // Every duration multiplied by this (tests shorten them).
    Q_PROPERTY(double timeScale READ timeScale WRITE setTimeScale NOTIFY timeScaleChanged)

public:
    static constexpr int swapFadeOutMs = 150;
    static constexpr int swapDelayMs = 180;
    static constexpr int fadeInMs = 200;
    static constexpr int clearFadeOutMs = 200;
    static constexpr int clearDelayMs = 250;

    explicit SubtitleOverlayModel(QObject *parent = nullptr);

    QString currentText() const { return m_current; }
    void setCurrentText(const QString &text);
    QString displayedText() const { return m_displayed; }
    bool isVisible() const { return m_visible; }
    int fadeDuration() const { return m_fadeDuration; }
    double timeScale() const { return m_timeScale; }
    void setTimeScale(double scale);
    bool hasPendingStep() const { return m_timer.isActive(); }

    // The view came on screen: show the current text at once.
    Q_INVOKABLE void appear();

    // Text size for stored size S in a view of height H.
    Q_INVOKABLE static double textSize(double storedSize, double viewHeight, bool autoScale);

signals:
    void currentTextChanged();
    void displayedTextChanged();
    void visibilityChanged();
    void timeScaleChanged();

private:
    enum class Pending { none, swap, clear };
    int scaled(int ms) const;
    void setDisplayed(const QString &text);
    void setVisible(bool visible, int durationMs);
    void runPending();

    QString m_current;
    QString m_displayed;
    bool m_visible = false;
    int m_fadeDuration = 0;
    double m_timeScale = 1.0;
    Pending m_pending = Pending::none;
    QTimer m_timer;
};

} // namespace kalvane
