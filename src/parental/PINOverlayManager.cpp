/*
 * Holds one pending PIN request at a time: show() stores it, replacing an earlier one, and hide()
 * or succeed() ends it.
 */
#include "parental/PINOverlayManager.h"

#include "app/LanguageManager.h"
#include "parental/ParentalControlManager.h"

#include <QTimer>

namespace kalvane {

PINOverlayManager::PINOverlayManager(ParentalControlManager *parental, QObject *parent)
    : QObject(parent), m_parental(parental)
{
}

QString PINOverlayManager::prompt() const
{
    if (m_categoryName.isEmpty())
        return {};
    return LanguageManager::shared()->format(QStringLiteral("parental.pin_for"), {m_categoryName});
}

void PINOverlayManager::show(const QString &categoryId, const QString &categoryName, std::function<void()> onSuccess)
{
    m_categoryId = categoryId;
    m_categoryName = categoryName;
    m_onSuccess = std::move(onSuccess);
    m_showing = true;
    ++m_requests;
    emit isShowingChanged();
}

void PINOverlayManager::hide()
{
    const bool was = m_showing;
    m_showing = false;
    m_onSuccess = nullptr;
    m_categoryId.clear();
    m_categoryName.clear();
    if (was)
        emit isShowingChanged();
}

void PINOverlayManager::succeed()
{
    // Taken out first, because hide() clears the stored action.
    std::function<void()> action = std::move(m_onSuccess);
    m_onSuccess = nullptr;
    hide();
    // With this object as context, the action is dropped if the manager is destroyed during the
    // delay.
    if (action)
        QTimer::singleShot(m_successDelayMs, this, std::move(action));
}

void PINOverlayManager::pinAccepted()
{
    if (!m_showing)
        return;
    // Must come before succeed(), which clears the category id through hide().
    if (m_parental)
        m_parental->unlockCategoryForSession(m_categoryId);
    succeed();
}

} // namespace kalvane
