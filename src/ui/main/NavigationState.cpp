/*
 * Holds the tab and the category as two independent values and signals only real changes; C++ and
 * QML reach the same object because create() returns shared().
 */
#include "ui/main/NavigationState.h"

#include <QCoreApplication>
#include <QQmlEngine>

namespace kalvane {

NavigationState::NavigationState(QObject *parent) : QObject(parent) {}

NavigationState *NavigationState::shared()
{
    static NavigationState *instance = [] {
        auto *n = new NavigationState;
        // Without this the QML engine could claim the object and delete it while C++ still holds
        // the pointer.
        QQmlEngine::setObjectOwnership(n, QQmlEngine::CppOwnership);
        return n;
    }();
    return instance;
}

NavigationState *NavigationState::create(QQmlEngine *, QJSEngine *)
{
    return shared();
}

void NavigationState::setSelectedTab(ContentTab tab)
{
    tab = contentTabFromInt(int(tab));
    if (tab == m_tab)
        return;
    m_tab = tab;
    emit selectedTabChanged();
}

void NavigationState::setSelectedCategory(const std::optional<QString> &category)
{
    if (category == m_category)
        return;
    m_category = category;
    emit selectedCategoryChanged();
}

void NavigationState::setSelectedCategoryValue(const QVariant &value)
{
    // From QML, undefined arrives as an invalid variant and null as a valid one holding nullptr,
    // hence both tests.
    if (!value.isValid() || value.isNull())
        setSelectedCategory(std::nullopt);
    else
        setSelectedCategory(value.toString());
}

} // namespace kalvane
