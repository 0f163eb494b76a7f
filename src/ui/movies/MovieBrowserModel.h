#pragma once

#include "ui/main/MainWindowModel.h"
#include "ui/movies/CarouselController.h"
#include "ui/movies/MovieCardModel.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace kalvane {

class CarouselController;
class ContentAreaModel;
class MainWindowModel;
class MovieCardModel;
class SourceManager;
class VodEnrichmentStore;
struct MainDependencies;

// What the movie carousel and grid do with the content area's filtered list:
// cards with their texts, the carousel's focus and description reports and
// metadata prefetch, the grid's hover, play and favourite actions. The
// account for metadata stays in C++ (the store reads it).
class MovieBrowserModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kalvane::MainWindowModel *mainModel READ mainModel WRITE setMainModel NOTIFY mainModelChanged)
    Q_PROPERTY(kalvane::MovieCardModel *cards READ cards NOTIFY mainModelChanged)
    Q_PROPERTY(kalvane::CarouselController *carousel READ carousel CONSTANT)
    // The focused movie's poster (http/https only) behind the carousel.
    Q_PROPERTY(QUrl backdropSource READ backdropSource NOTIFY backdropChanged)
    // The details panel: the main window's focused movie.
    Q_PROPERTY(bool hasDetails READ hasDetails NOTIFY detailsChanged)
    Q_PROPERTY(QString detailsTitle READ detailsTitle NOTIFY detailsChanged)
    Q_PROPERTY(QString detailsYear READ detailsYear NOTIFY detailsChanged)
    Q_PROPERTY(QString detailsRating READ detailsRating NOTIFY detailsChanged)
public:
    explicit MovieBrowserModel(QObject *parent = nullptr);
    // Tests: other dependencies than the app's.
    MovieBrowserModel(const MainDependencies &deps, QObject *parent = nullptr);
    ~MovieBrowserModel() override;

    MainWindowModel *mainModel() const { return m_main; }
    void setMainModel(MainWindowModel *main);
    MovieCardModel *cards() const { return m_cards; }
    CarouselController *carousel() const { return m_carousel; }
    QUrl backdropSource() const;
    bool hasDetails() const;
    QString detailsTitle() const;
    QString detailsYear() const;
    QString detailsRating() const;

    // The pointer entered a grid card: focus it and fetch its metadata once.
    Q_INVOKABLE void hoverCard(int row);
    // Plays the movie at `row` (no start position).
    Q_INVOKABLE void play(int row);
    Q_INVOKABLE void toggleFavorite(int row);

    // Carousel hooks (connected to the controller).
    void reportFocus(int row);
    void prefetchAround(int row);

signals:
    void mainModelChanged();
    void backdropChanged();
    void detailsChanged();

private:
    void onEntryChanged(const QString &streamId);
    ContentAreaModel *content() const;

    QPointer<MainWindowModel> m_main;
    QPointer<SourceManager> m_sources;
    QPointer<VodEnrichmentStore> m_store;
    MovieCardModel *m_cards = nullptr;
    CarouselController *m_carousel = nullptr;
};

} // namespace kalvane
