#pragma once

#include "ui/main/ContentTab.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace kalvane {

class SettingsStore;

// The three stored layout choices. The raw properties give the stored text
// as it is (the default when absent; an unknown text is kept and not
// rewritten); the layout properties give the layout that text selects.
// Every reader sees one value: a write through any handle notifies all.
class ViewSettings : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString channelViewMode READ channelViewMode WRITE setChannelViewMode NOTIFY channelViewModeChanged)
    Q_PROPERTY(QString movieViewMode READ movieViewMode WRITE setMovieViewMode NOTIFY movieViewModeChanged)
    Q_PROPERTY(QString seriesViewMode READ seriesViewMode WRITE setSeriesViewMode NOTIFY seriesViewModeChanged)
    Q_PROPERTY(QString channelLayout READ channelLayout NOTIFY channelViewModeChanged)
    Q_PROPERTY(QString movieLayout READ movieLayout NOTIFY movieViewModeChanged)
    Q_PROPERTY(QString seriesLayout READ seriesLayout NOTIFY seriesViewModeChanged)
public:
    static constexpr const char *channelKey = "channelViewMode";
    static constexpr const char *movieKey = "movieViewMode";
    static constexpr const char *seriesKey = "seriesViewMode";

    explicit ViewSettings(SettingsStore *store, QObject *parent = nullptr);

    // The instance over the app's settings store (made on first use).
    static ViewSettings *shared();
    static ViewSettings *create(QQmlEngine *, QJSEngine *);

    QString channelViewMode() const;
    QString movieViewMode() const;
    QString seriesViewMode() const;
    // Writes the text as given (the toolbars write raw values only).
    void setChannelViewMode(const QString &raw);
    void setMovieViewMode(const QString &raw);
    void setSeriesViewMode(const QString &raw);

    ChannelViewMode channelMode() const;
    MovieViewMode movieMode() const;
    SeriesViewMode seriesMode() const;
    QString channelLayout() const { return rawValue(channelMode()); }
    QString movieLayout() const { return rawValue(movieMode()); }
    QString seriesLayout() const { return rawValue(seriesMode()); }

signals:
    void channelViewModeChanged();
    void movieViewModeChanged();
    void seriesViewModeChanged();

private:
    QString read(const char *key, const QString &fallback) const;
    void write(const char *key, const QString &raw);

    QPointer<SettingsStore> m_store;
};

} // namespace kalvane
