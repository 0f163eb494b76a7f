/*
 * Declares a list model that QML creates and connects by setting parental and sources, in either
 * order. Without sources it has no rows, and without parental nothing counts as blocked and the
 * actions do nothing. The count, the title and the actions all follow the selected type.
 */
#pragma once

#include "parental/ParentalControlManager.h"
#include "sources/SourceManager.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace kalvane {




// The rows of the category block picker: one catalogue (live by name, movies
// by id), filtered by the search text, with each row's blocked state.
class CategoryPickerModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ParentalControlManager *parental READ parental WRITE setParental NOTIFY parentalChanged)
    Q_PROPERTY(SourceManager *sources READ sources WRITE setSources NOTIFY sourcesChanged)
    Q_PROPERTY(int type READ type WRITE setType NOTIFY typeChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(QString title READ title NOTIFY typeChanged)
    Q_PROPERTY(int blockedCount READ blockedCount NOTIFY blockedCountChanged)
    Q_PROPERTY(QString badgeText READ badgeText NOTIFY blockedCountChanged)
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
public:
    // Starting above Qt::UserRole keeps these numbers clear of Qt's built-in roles.
    enum Role { IdRole = Qt::UserRole + 1, NameRole, BlockedRole, AdultMarkRole };
    static constexpr int live = 0;
    static constexpr int vod = 1;

    explicit CategoryPickerModel(QObject *parent = nullptr);

    // The default argument lets this also serve as the getter of the count property.
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    ParentalControlManager *parental() const { return m_parental; }
    void setParental(ParentalControlManager *parental);
    SourceManager *sources() const { return m_sources; }
    void setSources(SourceManager *sources);
    int type() const { return m_type; }
    void setType(int type);
    QString searchText() const { return m_search; }
    void setSearchText(const QString &text);

    QString title() const;
    int blockedCount() const;
    QString badgeText() const;

    Q_INVOKABLE void toggle(const QString &id);
    // Every category of the catalogue whose name looks adult, search or not.
    Q_INVOKABLE void blockAllAdult();
    Q_INVOKABLE void unblockAll();

signals:
    void parentalChanged();
    void sourcesChanged();
    void typeChanged();
    void searchTextChanged();
    void blockedCountChanged();
    void countChanged();

private:
    // The id is what toggle() expects back from the view, and it only has meaning together with
    // the current type.
    struct Row
    {
        QString id;
        QString name;
    };
    QList<Row> allCategories() const;
    bool isBlocked(const QString &id) const;
    // Resets the whole model, so it is for changed rows; refreshFlags() keeps the rows and
    // announces new flag values only.
    void rebuild();
    void refreshFlags();

    // The model owns neither object. A QPointer turns null when its object is destroyed, which the
    // null checks in the methods rely on.
    QPointer<ParentalControlManager> m_parental;
    QPointer<SourceManager> m_sources;
    int m_type = live;
    QString m_search;
    // Only the rows that pass the search; bulk blocking reads allCategories() instead.
    QList<Row> m_rows;
};

} // namespace kalvane
