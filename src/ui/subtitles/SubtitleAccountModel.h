/*
 * Declares a QML form model whose properties fall into two groups, each with one notify signal.
 * formChanged covers the typed fields and canLogin, sessionChanged covers what is derived from the
 * session's quota. A setter or a session signal fires the group's signal, and QML then reads the
 * whole group again through the getters.
 */
#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>
#include <optional>

namespace kalvane {

class OpenSubtitlesAuth;

// The subtitle-service account screen: the login form and the rules of the
// account card (quota colour and ring).
class SubtitleAccountModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY formChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY formChanged)
    Q_PROPERTY(bool showPassword READ showPassword WRITE setShowPassword NOTIFY formChanged)
    Q_PROPERTY(bool canLogin READ canLogin NOTIFY formChanged)
    Q_PROPERTY(QString remainingText READ remainingText NOTIFY sessionChanged)
    Q_PROPERTY(QColor remainingColor READ remainingColor NOTIFY sessionChanged)
    Q_PROPERTY(double quotaProgress READ quotaProgress NOTIFY sessionChanged)
    Q_PROPERTY(bool limitReached READ limitReached NOTIFY sessionChanged)

public:
    explicit SubtitleAccountModel(QObject *parent = nullptr);
    // Null selects the shared session. The object is not owned here and may be destroyed before
    // the model.
    void setAuth(OpenSubtitlesAuth *auth);
    OpenSubtitlesAuth *auth() const;

    QString username() const { return m_username; }
    void setUsername(const QString &v);
    QString password() const { return m_password; }
    void setPassword(const QString &v);
    bool showPassword() const { return m_showPassword; }
    void setShowPassword(bool v);
    bool canLogin() const;

    QString remainingText() const;
    QColor remainingColor() const;
    double quotaProgress() const;
    bool limitReached() const;

    // The rules on their own (tests).
    static QColor colorFor(std::optional<int> remaining);
    // Gives 0 while the remainder is unknown and at most 1; vip picks the larger quota to divide
    // by.
    static double progressFor(std::optional<int> remaining, bool vip);

    Q_INVOKABLE void login();
    // The awaitable form of login(), for callers that must know when the attempt has ended.
    QCoro::Task<> loginTask();

signals:
    void formChanged();
    void sessionChanged();

private:
    QPointer<OpenSubtitlesAuth> m_auth;
    // Kept so that setAuth can cut exactly the links it made to the former session.
    QList<QMetaObject::Connection> m_connections;
    QString m_username;
    QString m_password;
    bool m_showPassword = false;
};

} // namespace kalvane
