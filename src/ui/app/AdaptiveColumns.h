#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace kalvane {

// How many columns of `minimum`..`maximum` wide items fit in `width`, `spacing`
// apart, and how wide each is: as many as fit at the minimum, the spare width
// shared among them up to the maximum, the row centred.
struct ColumnLayout
{
    int count = 1;
    double itemWidth = 0;
    double leadingInset = 0; // centres the row when the items reached their maximum
};

ColumnLayout adaptiveColumns(double width, double minimum, double maximum, double spacing);

// Where a key moves the focus of a grid of `count` items in `columns`
// columns from `current` (-1 for no focus yet): arrows step, PageUp and
// PageDown move `pageRows` rows, Home and End go to the ends. -1 for a key
// the grid does not take, and for every key while it is empty.
int gridKeyTarget(int key, int current, int count, int columns, int pageRows);

// Where a grid of `count` items in `columns` columns scrolls to once it has
// scrolled item `index` into view (at `contentY`): a first-row item shows
// the view's top margin above it and a last-row item the bottom margin
// below it, as the grid does at its ends; any other stays at `contentY`.
double gridEdgeContentY(int index, int count, int columns, double contentY, double originY,
                        double contentHeight, double viewHeight, double topMargin, double bottomMargin);

// The same rule for QML grids: bind `availableWidth`, read `cellWidth` (item
// plus spacing) and `leadingInset` for the GridView.
class AdaptiveColumns : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double availableWidth READ availableWidth WRITE setAvailableWidth NOTIFY layoutChanged)
    Q_PROPERTY(double minimum READ minimum WRITE setMinimum NOTIFY layoutChanged)
    Q_PROPERTY(double maximum READ maximum WRITE setMaximum NOTIFY layoutChanged)
    Q_PROPERTY(double spacing READ spacing WRITE setSpacing NOTIFY layoutChanged)
    Q_PROPERTY(int count READ count NOTIFY layoutChanged)
    Q_PROPERTY(double itemWidth READ itemWidth NOTIFY layoutChanged)
    Q_PROPERTY(double cellWidth READ cellWidth NOTIFY layoutChanged)
    Q_PROPERTY(double leadingInset READ leadingInset NOTIFY layoutChanged)
public:
    explicit AdaptiveColumns(QObject *parent = nullptr);

    double availableWidth() const { return m_width; }
    void setAvailableWidth(double width);
    double minimum() const { return m_minimum; }
    void setMinimum(double minimum);
    double maximum() const { return m_maximum; }
    void setMaximum(double maximum);
    double spacing() const { return m_spacing; }
    void setSpacing(double spacing);

    int count() const { return m_layout.count; }
    double itemWidth() const { return m_layout.itemWidth; }
    double cellWidth() const { return m_layout.itemWidth + m_spacing; }
    double leadingInset() const { return m_layout.leadingInset; }

    // gridKeyTarget over these columns.
    Q_INVOKABLE int keyTarget(int key, int current, int count, int pageRows) const
    {
        return gridKeyTarget(key, current, count, m_layout.count, pageRows);
    }
    // gridEdgeContentY over these columns.
    Q_INVOKABLE double edgeContentY(int index, int count, double contentY, double originY, double contentHeight,
                                    double viewHeight, double topMargin, double bottomMargin) const
    {
        return gridEdgeContentY(index, count, m_layout.count, contentY, originY, contentHeight, viewHeight,
                                topMargin, bottomMargin);
    }

signals:
    void layoutChanged();

private:
    void update();

    double m_width = 0;
    double m_minimum = 160;
    double m_maximum = 200;
    double m_spacing = 12;
    ColumnLayout m_layout;
};

} // namespace kalvane
