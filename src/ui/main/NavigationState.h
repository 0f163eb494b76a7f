#pragma once

#include "ui/main/ContentTab.h"

#include <QObject>
#include <QVariant>
#include <QQmlEngine>
#include <QtQml/qqmlregistration.h>
#include <optional>

class QQmlEngine;
class QJSEngine;

namespace kalvane {

// What the user has chosen in the main window: the tab and the category in
// it. One per process, never stored: every launch starts on live, no category.
// The sidebar writes both; the main window and its view models read them.
class NavigationState : public QObject
{
    Q_OBJECT
    Q_PROPERTY(kalvane::ContentTabs::Tab selectedTab READ selectedTab WRITE setSelectedTab NOTIFY selectedTabChanged)
    // null/undefined for none, else the category text ("favorites" or an id).
    Q_PROPERTY(QVariant selectedCategory READ selectedCategoryValue WRITE setSelectedCategoryValue
                   NOTIFY selectedCategoryChanged)
public:
    explicit NavigationState(QObject *parent = nullptr);

    // The process-wide instance, made on first use and never released.
    static NavigationState *shared();
    static NavigationState *create(QQmlEngine *, QJSEngine *);

    ContentTab selectedTab() const { return m_tab; }
    void setSelectedTab(ContentTab tab);
    const std::optional<QString> &selectedCategory() const { return m_category; }
    void setSelectedCategory(const std::optional<QString> &category);

    QVariant selectedCategoryValue() const { return m_category ? QVariant(*m_category) : QVariant(); }
    void setSelectedCategoryValue(const QVariant &value);

signals:
    void selectedTabChanged();
    void selectedCategoryChanged();

private:
    ContentTab m_tab = ContentTab::Live;
    std::optional<QString> m_category;
};

// QML's `NavigationState` singleton. Registered through this wrapper: Qt 6.4
// builds a default-constructible singleton with its constructor and ignores
// create(), which left QML with an instance of its own apart from shared().
struct NavigationStateForeign
{
    Q_GADGET
    QML_FOREIGN(kalvane::NavigationState)
    QML_NAMED_ELEMENT(NavigationState)
    QML_SINGLETON
public:
    static NavigationState *create(QQmlEngine *engine, QJSEngine *js) { return NavigationState::create(engine, js); }
};

} // namespace kalvane
