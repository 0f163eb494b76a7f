#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantList>

namespace kalvane {

class SettingsStore;

// The subtitle style and subtitle-file settings, read straight from the
// settings store and read again whenever any key changes, so a change made in
// one screen shows at once in every other and in the overlay. Writes go to
// the store; nothing is cached beyond the store itself.
//
// Two readers keep different defaults for the box opacity until a value is
// stored: the player's settings sheet (0.7) and the overlay (0.5).
class SubtitleStyleSettings : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool autoLoad READ autoLoad WRITE setAutoLoad NOTIFY changed)
    Q_PROPERTY(QString globalSubtitleDirectory READ globalSubtitleDirectory WRITE setGlobalSubtitleDirectory NOTIFY changed)
    Q_PROPERTY(QString globalSubtitleDirectoryName READ globalSubtitleDirectoryName NOTIFY changed)
    Q_PROPERTY(QString preferredLanguage READ preferredLanguage WRITE setPreferredLanguage NOTIFY changed)
    Q_PROPERTY(int encodingIndex READ encodingIndex WRITE setEncodingIndex NOTIFY changed)
    Q_PROPERTY(QString fontName READ fontName WRITE setFontName NOTIFY changed)
    Q_PROPERTY(double fontSize READ fontSize WRITE setFontSize NOTIFY changed)
    Q_PROPERTY(QString textColorHex READ textColorHex WRITE setTextColorHex NOTIFY changed)
    Q_PROPERTY(QColor textColor READ textColor WRITE setTextColor NOTIFY changed)
    Q_PROPERTY(bool backgroundTransparent READ backgroundTransparent WRITE setBackgroundTransparent NOTIFY changed)
    Q_PROPERTY(double backgroundOpacity READ backgroundOpacity WRITE setBackgroundOpacity NOTIFY changed)
    Q_PROPERTY(double sheetBackgroundOpacity READ sheetBackgroundOpacity WRITE setBackgroundOpacity NOTIFY changed)
    Q_PROPERTY(QString backgroundColorHex READ backgroundColorHex NOTIFY changed)
    Q_PROPERTY(QColor backgroundColor READ backgroundColor NOTIFY changed)
    Q_PROPERTY(bool autoScale READ autoScale NOTIFY changed)
    Q_PROPERTY(bool textShadow READ textShadow NOTIFY changed)
    Q_PROPERTY(QColor shadowColor READ shadowColor NOTIFY changed)
    Q_PROPERTY(double shadowRadius READ shadowRadius NOTIFY changed)
    Q_PROPERTY(double shadowOpacity READ shadowOpacity NOTIFY changed)
    Q_PROPERTY(QString fontSizeTitleValue READ fontSizeTitleValue NOTIFY changed)
    Q_PROPERTY(QString opacityTitleValue READ opacityTitleValue NOTIFY changed)
    Q_PROPERTY(QStringList availableFonts READ availableFonts CONSTANT)
    Q_PROPERTY(QStringList encodingOptions READ encodingOptions CONSTANT)
    Q_PROPERTY(QVariantList languages READ languages CONSTANT)

public:
    explicit SubtitleStyleSettings(SettingsStore *store, QObject *parent = nullptr);
    ~SubtitleStyleSettings() override;

    static SubtitleStyleSettings *shared();
    static void setShared(SubtitleStyleSettings *settings);

    bool autoLoad() const;
    void setAutoLoad(bool value);
    QString globalSubtitleDirectory() const;
    void setGlobalSubtitleDirectory(const QString &path);
    QString globalSubtitleDirectoryName() const;
    QString preferredLanguage() const;
    void setPreferredLanguage(const QString &code);
    int encodingIndex() const;
    void setEncodingIndex(int index);
    QString fontName() const;
    void setFontName(const QString &name);
    double fontSize() const;
    void setFontSize(double size);
    QString textColorHex() const;
    void setTextColorHex(const QString &hex);
    QColor textColor() const;
    void setTextColor(const QColor &color);
    bool backgroundTransparent() const;
    void setBackgroundTransparent(bool value);
    // The overlay's reading (0.5 until stored) and the sheet's (0.7).
    double backgroundOpacity() const;
    double sheetBackgroundOpacity() const;
    void setBackgroundOpacity(double value);
    QString backgroundColorHex() const;
    void setBackgroundColorHex(const QString &hex);
    QColor backgroundColor() const;
    bool autoScale() const;
    bool textShadow() const;
    QColor shadowColor() const;
    double shadowRadius() const;
    double shadowOpacity() const;
    // "24pt" and "70%" for the sheet's titles; "–" for a stored value that
    // is not a finite number.
    QString fontSizeTitleValue() const;
    QString opacityTitleValue() const;

    static QStringList availableFonts();
    static QStringList encodingOptions();
    static QVariantList languages();

    // Writes the sheet's ten values; the background colour and the five
    // overlay-only keys stay as they are.
    Q_INVOKABLE void reset();
    // A folder picked in the folder dialog.
    Q_INVOKABLE void setGlobalSubtitleDirectoryUrl(const QUrl &url);
    Q_INVOKABLE void clearGlobalSubtitleDirectory() { setGlobalSubtitleDirectory(QString()); }

signals:
    void changed();

private:
    bool boolKey(const char *key, bool fallback) const;
    double doubleKey(const char *key, double fallback) const;
    QString stringKey(const char *key, const QString &fallback) const;

    QPointer<SettingsStore> m_store;
};

} // namespace kalvane
