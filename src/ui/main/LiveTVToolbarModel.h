#pragma once

#include "ui/main/MainWindowModel.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace kalvane {

// The bar above the channel browser: guide button with its load alert and
// spinner, the channel search, the layout picker. One per toolbar shown;
// its alert and loading flags start false each time.
class LiveTVToolbarModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kalvane::MainWindowModel *mainModel READ mainModel WRITE setMainModel NOTIFY mainModelChanged)
    Q_PROPERTY(bool isLoadingEPG READ isLoadingEPG NOTIFY isLoadingEPGChanged)
    Q_PROPERTY(bool showEPGAlert READ showEPGAlert WRITE setShowEPGAlert NOTIFY showEPGAlertChanged)
    Q_PROPERTY(bool epgReady READ epgReady NOTIFY epgReadyChanged)
    // The guide button's help text (names the group only when guide data is ready).
    Q_PROPERTY(QString guideHelpText READ guideHelpText NOTIFY guideHelpTextChanged)
    // "tower", "shelf" or "grid": the layout the stored text selects.
    Q_PROPERTY(QString channelViewMode READ channelViewMode NOTIFY channelViewModeChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
public:
    explicit LiveTVToolbarModel(QObject *parent = nullptr);
    explicit LiveTVToolbarModel(MainWindowModel *main, QObject *parent = nullptr);
    ~LiveTVToolbarModel() override;

    MainWindowModel *mainModel() const { return m_main; }
    void setMainModel(MainWindowModel *main);

    bool isLoadingEPG() const { return m_loading; }
    bool showEPGAlert() const { return m_alert; }
    void setShowEPGAlert(bool on);
    bool epgReady() const;
    QString guideHelpText() const;
    QString channelViewMode() const;
    QString searchText() const;
    void setSearchText(const QString &text);

    // With guide data ready the guide opens; otherwise the alert asks.
    Q_INVOKABLE void openGuideOrAsk();
    // The alert's load button: an Xtream source loads its guide (no forced
    // refresh), other kinds load nothing; then the guide opens.
    Q_INVOKABLE void loadGuideAndOpen();
    Q_INVOKABLE void cancelAlert() { setShowEPGAlert(false); }
    // Stores "tower", "shelf" or "grid"; anything else is ignored.
    Q_INVOKABLE void selectLayout(const QString &raw);
    Q_INVOKABLE void clearSearch() { setSearchText(QString()); }

signals:
    void mainModelChanged();
    void isLoadingEPGChanged();
    void showEPGAlertChanged();
    void epgReadyChanged();
    void guideHelpTextChanged();
    void channelViewModeChanged();
    void searchTextChanged();

private:
    void setLoading(bool on);
    void finishLoad();

    QPointer<MainWindowModel> m_main;
    QList<QMetaObject::Connection> m_connections;
    bool m_loading = false;
    bool m_alert = false;
};

} // namespace kalvane
