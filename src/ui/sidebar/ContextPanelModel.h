#pragma once

#include "ui/sidebar/LiveContextModel.h"
#include "ui/sidebar/MovieContextModel.h"
#include "ui/sidebar/SeriesContextModel.h"
#include "ui/sidebar/SidebarDependencies.h"

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace kalvane {

// The card under the mini player: which kind of thing plays (a channel, an
// episode, a movie), its colour, and whether the card shows at all: only
// while the built-in player plays or opens a stream.
class ContextPanelModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Kind contentType READ contentType NOTIFY contentTypeChanged)
    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)
    Q_PROPERTY(QColor accentColor READ accentColor NOTIFY contentTypeChanged)
    Q_PROPERTY(kalvane::LiveContextModel *live READ live CONSTANT)
    Q_PROPERTY(kalvane::MovieContextModel *movie READ movie CONSTANT)
    Q_PROPERTY(kalvane::SeriesContextModel *series READ series CONSTANT)
public:
    enum Kind { Live, Movie, Series, None };
    Q_ENUM(Kind)

    explicit ContextPanelModel(QObject *parent = nullptr);
    ContextPanelModel(const SidebarDependencies &deps, QObject *parent = nullptr);

    Kind contentType() const { return m_kind; }
    bool shown() const { return m_shown; }
    QColor accentColor() const { return accentFor(m_kind); }
    static QColor accentFor(Kind kind);

    LiveContextModel *live() const { return m_live; }
    MovieContextModel *movie() const { return m_movie; }
    SeriesContextModel *series() const { return m_series; }

    // Takes the player's titles, the engine's state and the clock again.
    Q_INVOKABLE void refresh();

signals:
    void contentTypeChanged();
    void shownChanged();

private:
    void onMediaChanged();
    void onEngineState();
    void onPosition();

    SidebarDependencies m_deps;
    LiveContextModel *m_live;
    MovieContextModel *m_movie;
    SeriesContextModel *m_series;
    Kind m_kind = None;
    bool m_shown = false;
};

} // namespace kalvane
