/*
 * Backs an account form: it keeps the typed name and password and works out the quota display from
 * the session object that auth() returns. Session values are read afresh on each call and not
 * cached, so setAuth forwards the session's change signals as sessionChanged and formChanged,
 * which tell bound views to read again. login starts loginTask, which empties the form once the
 * session reports that it is logged in.
 */
#include "SubtitleAccountModel.h"

#include "subtitles/OpenSubtitlesAuth.h"
#include "ui/servers/ServerInput.h"

#include <algorithm>

namespace kalvane {

SubtitleAccountModel::SubtitleAccountModel(QObject *parent) : QObject(parent) { setAuth(nullptr); }

// m_auth is a QPointer, so it reads as null both when no session was set and when the set one has
// been destroyed; the shared session then takes over.
OpenSubtitlesAuth *SubtitleAccountModel::auth() const
{
    return m_auth ? m_auth.data() : OpenSubtitlesAuth::shared();
}

void SubtitleAccountModel::setAuth(OpenSubtitlesAuth *a)
{
    // Drop the links to the previous session first, or its signals would still refresh this model.
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_auth = a;
    OpenSubtitlesAuth *current = auth();
    if (current) {
        m_connections << connect(current, &OpenSubtitlesAuth::remainingDownloadsChanged, this, &SubtitleAccountModel::sessionChanged)
                      << connect(current, &OpenSubtitlesAuth::isVIPChanged, this, &SubtitleAccountModel::sessionChanged)
                      << connect(current, &OpenSubtitlesAuth::isLoadingChanged, this, &SubtitleAccountModel::formChanged);
    }
    // A different session can change the quota values as well as canLogin, so both groups are
    // announced even if no session was found.
    emit sessionChanged();
    emit formChanged();
}

void SubtitleAccountModel::setUsername(const QString &v)
{
    if (m_username == v)
        return;
    m_username = v;
    emit formChanged();
}

void SubtitleAccountModel::setPassword(const QString &v)
{
    if (m_password == v)
        return;
    m_password = v;
    emit formChanged();
}

void SubtitleAccountModel::setShowPassword(bool v)
{
    if (m_showPassword == v)
        return;
    m_showPassword = v;
    emit formChanged();
}

bool SubtitleAccountModel::canLogin() const
{
    // The name is trimmed before the check but the password is not: a name of blanks blocks login,
    // a password of blanks does not. A login already running blocks a second one.
    return !serverinput::trimBlanks(m_username).isEmpty() && !m_password.isEmpty() && !(auth() && auth()->isLoading());
}

QColor SubtitleAccountModel::colorFor(std::optional<int> remaining)
{
    if (!remaining)
        return QColor(0x8E, 0x8E, 0x93); // unknown yet: grey, not a false alarm
    if (*remaining == 0)
        return QColor(0xFF, 0x3B, 0x30);
    // 3 or more left is green; 1 and 2 fall through to orange.
    if (*remaining > 2)
        return QColor(0x34, 0xC7, 0x59);
    return QColor(0xFF, 0x95, 0x00);
}

double SubtitleAccountModel::progressFor(std::optional<int> remaining, bool vip)
{
    if (!remaining)
        return 0;
    // 5 left of 20 gives 0.25, while a VIP with 5 of 1000 gives 0.005. A remainder above the
    // assumed quota, such as 30 of 20, is capped at 1.0.
    return std::min(1.0, double(*remaining) / (vip ? 1000.0 : 20.0));
}

QString SubtitleAccountModel::remainingText() const
{
    const auto r = auth() ? auth()->remainingDownloads() : std::nullopt;
    return r ? QString::number(*r) : QStringLiteral("–");
}

QColor SubtitleAccountModel::remainingColor() const
{
    return colorFor(auth() ? auth()->remainingDownloads() : std::nullopt);
}

double SubtitleAccountModel::quotaProgress() const
{
    return auth() ? progressFor(auth()->remainingDownloads(), auth()->isVIP()) : 0;
}

bool SubtitleAccountModel::limitReached() const
{
    const auto r = auth() ? auth()->remainingDownloads() : std::nullopt;
    return r && *r == 0;
}

void SubtitleAccountModel::login() { loginTask(); }

QCoro::Task<> SubtitleAccountModel::loginTask()
{
    // Both objects may be destroyed while the coroutine is suspended, so they are held weakly and
    // checked again after the await.
    QPointer<SubtitleAccountModel> self(this);
    QPointer<OpenSubtitlesAuth> a(auth());
    if (!a || !canLogin())
        co_return;
    // Local copies live in the coroutine frame, so edits to the form during the request do not
    // change what was submitted.
    const QString user = serverinput::trimBlanks(m_username);
    const QString pass = m_password;
    co_await a->loginTask(user, pass);
    if (!self || !a)
        co_return;
    if (a->isLoggedIn()) {
        setUsername(QString());
        setPassword(QString());
    }
}

} // namespace kalvane
