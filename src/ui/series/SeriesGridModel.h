#pragma once

#include "ui/main/MainWindowModel.h"
#include "ui/series/SeriesCardModel.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace kalvane {

class ContentAreaModel;
struct MainDependencies;

// The series grid: every series of the content area's list as a card; the
// card entered by the pointer becomes the focused series, a click opens it.
class SeriesGridModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kalvane::MainWindowModel *mainModel READ mainModel WRITE setMainModel NOTIFY mainModelChanged)
    Q_PROPERTY(kalvane::SeriesCardModel *cards READ cards CONSTANT)
public:
    explicit SeriesGridModel(QObject *parent = nullptr);
    SeriesGridModel(const MainDependencies &deps, QObject *parent = nullptr);
    ~SeriesGridModel() override;

    MainWindowModel *mainModel() const { return m_main; }
    void setMainModel(MainWindowModel *main);
    SeriesCardModel *cards() const { return m_cards; }

    // The pointer entered the card at `index`.
    Q_INVOKABLE void hoverCard(int index);
    // A click on the card at `index`: opens the series' sheet.
    Q_INVOKABLE void select(int index);

signals:
    void mainModelChanged();

private:
    ContentAreaModel *content() const { return m_main ? m_main->contentArea() : nullptr; }

    QPointer<MainWindowModel> m_main;
    SeriesCardModel *m_cards = nullptr;
};

} // namespace kalvane
