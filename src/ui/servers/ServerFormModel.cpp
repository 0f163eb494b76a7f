/*
 * Holds the fields, field errors and conversions that the add and edit forms share. Setters store
 * a value and emit `changed` only when it differs, and the forms' properties notify through that
 * one signal. The error getters work from the current text on each read, and formType, which the
 * forms override, decides whether the Stalker checks apply.
 */
#include "ui/servers/ServerFormModel.h"

#include "app/LanguageManager.h"
#include "model/Error.h"
#include "ui/servers/ServerInput.h"

namespace kalvane {

ServerFormModel::ServerFormModel(QObject *parent) : QObject(parent)
{
    // One start gives one `finished`; a repeating timer would emit it again after the delay.
    m_closeTimer.setSingleShot(true);
    connect(&m_closeTimer, &QTimer::timeout, this, &ServerFormModel::finished);
    // Field errors are translated when read, so a language change has to make QML read them again.
    connect(LanguageManager::shared(), &LanguageManager::revisionChanged, this, &ServerFormModel::changed);
}

bool ServerFormModel::setText(QString &field, const QString &v)
{
    // Stopping on equal text keeps a two-way binding from signalling back and forth.
    if (field == v)
        return false;
    field = v;
    emit changed();
    return true;
}

void ServerFormModel::setName(const QString &v) { setText(m_name, v); }
void ServerFormModel::setUrl(const QString &v) { setText(m_url, v); }
void ServerFormModel::setUsername(const QString &v) { setText(m_username, v); }
void ServerFormModel::setPassword(const QString &v) { setText(m_password, v); }
void ServerFormModel::setMacAddress(const QString &v) { setText(m_mac, v); }
void ServerFormModel::setPortalURL(const QString &v) { setText(m_portal, v); }

void ServerFormModel::setIsDefault(bool v)
{
    if (m_isDefault != v) {
        m_isDefault = v;
        emit changed();
    }
}

QString ServerFormModel::portalError() const
{
    // An empty optional also differs from stalker, so a form without a type reports no error.
    if (formType() != ServerType::stalker || m_portal.isEmpty())
        return QString();
    return localized(serverinput::normalizeUrl(m_portal).errorKey);
}

QString ServerFormModel::macError() const
{
    if (formType() != ServerType::stalker || m_mac.isEmpty())
        return QString();
    return localized(serverinput::normalizeMac(m_mac).errorKey);
}

std::optional<std::pair<QString, QString>> ServerFormModel::stalkerFields() const
{
    const auto portal = serverinput::normalizeUrl(m_portal);
    const auto mac = serverinput::normalizeMac(m_mac);
    // Both must pass; the pair holds the normalised portal first and the MAC second.
    if (!portal.ok() || !mac.ok())
        return std::nullopt;
    return std::make_pair(portal.value, mac.value);
}

QString ServerFormModel::typeName(ServerType type)
{
    switch (type) {
    case ServerType::stalker:
        return QStringLiteral("stalker");
    case ServerType::m3u:
        return QStringLiteral("m3u");
    case ServerType::xtream:
        break;
    }
    // Xtream shares this return with any value outside the enum.
    return QStringLiteral("xtream");
}

std::optional<QString> ServerFormModel::optionalText(const QString &text)
{
    // Keeps "not given" apart from an empty string in the stored record.
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

QString ServerFormModel::localized(const QString &key)
{
    // An empty key means there is nothing to report, so it is not looked up.
    return key.isEmpty() ? QString() : LanguageManager::shared()->localized(key);
}

QString ServerFormModel::errorText(std::exception_ptr error)
{
    try {
        // Rethrowing is how the object behind an exception_ptr is reached, and the pointer must
        // not be null. Error is caught first so that its own description is used.
        std::rethrow_exception(error);
    } catch (const Error &e) {
        return e.description();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
}

} // namespace kalvane
