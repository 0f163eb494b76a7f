#pragma once

#include "ui/main/MainWindowModel.h"
#include "ui/movies/CarouselController.h"
#include "ui/series/SeriesCardModel.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace kalvane {

class ContentAreaModel;
class LanguageManager;
struct MainDependencies;

// The series carousel: the content area's series narrowed once more by
// title, a CarouselController over them, the focus reports and the opening
// of a series, and the state shown when the title filter leaves nothing.
class SeriesCarouselModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kalvane::MainWindowModel *mainModel READ mainModel WRITE setMainModel NOTIFY mainModelChanged)
    Q_PROPERTY(kalvane::SeriesCardModel *cards READ cards CONSTANT)
    Q_PROPERTY(kalvane::CarouselController *carousel READ carousel CONSTANT)
    Q_PROPERTY(QString searchText READ searchText NOTIFY noResultsChanged)
    // Nothing matches the title filter while something was searched for.
    Q_PROPERTY(bool showNoResults READ showNoResults NOTIFY noResultsChanged)
    // "series.no_results" with the search text, as typed, as its argument.
    Q_PROPERTY(QString noResultsText READ noResultsText NOTIFY noResultsChanged)
public:
    explicit SeriesCarouselModel(QObject *parent = nullptr);
    // Tests: other dependencies than the app's.
    SeriesCarouselModel(const MainDependencies &deps, QObject *parent = nullptr);
    ~SeriesCarouselModel() override;

    MainWindowModel *mainModel() const { return m_main; }
    void setMainModel(MainWindowModel *main);
    SeriesCardModel *cards() const { return m_cards; }
    CarouselController *carousel() const { return m_carousel; }
    QString searchText() const { return m_cards->searchText(); }
    bool showNoResults() const;
    QString noResultsText() const;

    // A double click on the card at `index`: opens the series' sheet.
    Q_INVOKABLE void select(int index);
    // The search text changed: back to the first series.
    void resetForSearch();

signals:
    void mainModelChanged();
    void noResultsChanged();

private:
    void reportFocus(int index);
    ContentAreaModel *content() const;

    QPointer<MainWindowModel> m_main;
    QPointer<LanguageManager> m_language;
    SeriesCardModel *m_cards = nullptr;
    CarouselController *m_carousel = nullptr;
};

} // namespace kalvane
