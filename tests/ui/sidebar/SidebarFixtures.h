/*
 * Supplies the sidebar tests with a scriptable parental control and a rig that wires it to a real
 * source manager and server manager. Tests change the fake's public fields, through set() when
 * listeners must hear of it, and answer PIN requests with accept() or cancel(). The rig keeps the
 * objects alive while deps() hands out plain pointers to them, so it must outlive any model built
 * from those dependencies. Catalogue content is there only after load() has returned.
 */
#pragma once

#include "app/LanguageManager.h"
#include "parental/ParentalControl.h"
#include "playback/MovieProgressManager.h"
#include "playback/PlayerFakes.h"
#include "playback/PlayerViewModel.h"
#include "playback/SourceManagerPlaybackSource.h"
#include "sources/ServerManager.h"
#include "sources/SourceManager.h"
#include "sources/SourcesFixtures.h"
#include "ui/main/MainFixtures.h"
#include "ui/main/NavigationState.h"
#include "ui/sidebar/SidebarDependencies.h"

#include <QSet>
#include <functional>
#include <memory>

namespace kalvane::test {

// Parental control that blocks chosen names and records PIN requests; the
// test accepts or cancels them.
class FakeParental final : public ParentalControl
{
    Q_OBJECT
public:
    bool enabled = true;
    bool pinSet = true;
    bool unlocked = false;
    QSet<QString> blockedLive;  // by name
    QSet<QString> blockedVod;   // by name
    QSet<QString> blockedSeries; // by name
    // Keys opened by PIN. They are separate from the name sets above, so a category can be blocked
    // by name and open by key at once.
    QSet<QString> session;
    struct Request
    {
        QString key;
        QString name;
        std::function<void()> onSuccess;
    };
    QList<Request> requests;

    bool isEnabled() const override { return enabled; }
    bool isPINSet() const override { return pinSet; }
    bool isUnlocked() const override { return unlocked; }
    // The three block answers look at neither unlocked nor session. A caller has to combine them,
    // because a category still counts as blocked here after its PIN was accepted.
    bool isLiveCategoryBlocked(const QString &name) const override { return active() && blockedLive.contains(name); }
    bool isVODCategoryBlocked(const QString &, const QString &name) const override
    { return active() && blockedVod.contains(name); }
    bool isSeriesCategoryBlocked(const QString &, const QString &name) const override
    { return active() && blockedSeries.contains(name); }
    bool isSessionUnlocked(const QString &key) const override { return session.contains(key); }
    void requestUnlock(const QString &key, const QString &name, std::function<void()> onSuccess) override
    {
        requests.append({key, name, std::move(onSuccess)});
    }

    // The right PIN for the last request.
    void accept()
    {
        // Needs a pending request. It leaves the list first, so onSuccess may queue another one,
        // and the key is in session before changed() goes out, so listeners and the callback both
        // find it open.
        const Request r = requests.takeLast();
        session.insert(r.key);
        emit changed();
        if (r.onSuccess)
            r.onSuccess();
    }
    void cancel() { requests.removeLast(); }
    void relock()
    {
        unlocked = false;
        session.clear();
        emit changed();
    }
    void set(const std::function<void(FakeParental &)> &change)
    {
        // However many fields the function changes, one changed() follows, so listeners react once
        // and to the finished state.
        change(*this);
        emit changed();
    }

private:
    bool active() const { return enabled && pinSet; }
};

// A registry with a real source manager and server manager, the loopback
// Xtream catalogue, a navigation state and the fake parental control.
struct SidebarRig
{
    SidebarRig()
    {
        MainCatalogue::serve(xtream);
        registry.servers->setTimeoutUnitMs(50);
    }

    SourceManager *sources() const { return registry.sources.get(); }
    ServerManager *servers() const { return registry.servers.get(); }

    UserSource xtreamSource() const
    {
        return UserSource::create(QStringLiteral("X"),
                                  SourceType::xtream(QStringLiteral("demo"), QStringLiteral("secret"), xtream.baseUrl()),
                                  QDateTime::currentDateTimeUtc());
    }

    void load()
    {
        sources()->switchSource(xtreamSource());
        await(sources()->loadContent());
    }

    SidebarDependencies deps()
    {
        SidebarDependencies d;
        d.navigation = &navigation;
        d.sources = sources();
        d.servers = servers();
        d.parental = &parental;
        d.language = registry.language.get();
        d.clock = &registry.clock;
        return d;
    }

    XtreamFixture xtream;
    Registry registry;
    NavigationState navigation;
    FakeParental parental;
};

} // namespace kalvane::test
