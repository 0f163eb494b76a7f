#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

namespace kalvane {

class ParentalControlManager;

// The pending request to open one locked category by PIN, and whether its
// layer is showing. A cancel drops the action; a right PIN runs it once,
// shortly after the layer has gone.
class PINOverlayManager final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isShowing READ isShowing NOTIFY isShowingChanged)
    Q_PROPERTY(QString categoryId READ categoryId NOTIFY isShowingChanged)
    Q_PROPERTY(QString categoryName READ categoryName NOTIFY isShowingChanged)
    Q_PROPERTY(QString prompt READ prompt NOTIFY isShowingChanged)
    Q_PROPERTY(int requestNumber READ requestNumber NOTIFY isShowingChanged)
public:
    explicit PINOverlayManager(ParentalControlManager *parental, QObject *parent = nullptr);

    bool isShowing() const { return m_showing; }
    QString categoryId() const { return m_categoryId; }
    QString categoryName() const { return m_categoryName; }
    // "PIN for: "<name>"" in the current language, or empty without a name.
    QString prompt() const;
    // Grows with every show, so a view can make a fresh pad per request.
    int requestNumber() const { return m_requests; }

    void show(const QString &categoryId, const QString &categoryName, std::function<void()> onSuccess);
    Q_INVOKABLE void hide();
    // Takes the action, hides, and runs the action after the success delay.
    Q_INVOKABLE void succeed();
    // The pad accepted the PIN: remember the category for this session, then succeed.
    Q_INVOKABLE void pinAccepted();

    // 250 ms in the app; tests shorten it.
    void setSuccessDelayMs(int ms) { m_successDelayMs = ms; }

signals:
    void isShowingChanged();

private:
    QPointer<ParentalControlManager> m_parental;
    bool m_showing = false;
    QString m_categoryId;
    QString m_categoryName;
    std::function<void()> m_onSuccess;
    int m_requests = 0;
    int m_successDelayMs = 250;
};

} // namespace kalvane
