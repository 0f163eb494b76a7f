#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace kalvane {

class LanguageManager;
class SettingsStore;
class SubtitleStyleSettings;

// The subtitle section of the settings screen. Values are read from the
// store with this screen's defaults; writes go to the same store, whose
// change signal the overlay follows. Odd stored values
// (an encoding index outside the list, a size or opacity that is not a
// finite number) are shown clamped and never written back.
class SubtitleSettingsModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool autoLoad READ autoLoad WRITE setAutoLoad NOTIFY changed)
    Q_PROPERTY(QString globalSubtitleDirectory READ globalSubtitleDirectory NOTIFY changed)
    Q_PROPERTY(QString preferredLanguage READ preferredLanguage WRITE setPreferredLanguage NOTIFY changed)
    Q_PROPERTY(int preferredLanguageIndex READ preferredLanguageIndex NOTIFY changed)
    Q_PROPERTY(QString fontName READ fontName WRITE setFontName NOTIFY changed)
    Q_PROPERTY(int fontIndex READ fontIndex NOTIFY changed)
    Q_PROPERTY(double fontSize READ fontSize WRITE setFontSize NOTIFY changed)
    Q_PROPERTY(QString textColorHex READ textColorHex NOTIFY changed)
    Q_PROPERTY(QColor textColor READ textColor WRITE setTextColor NOTIFY changed)
    Q_PROPERTY(bool backgroundTransparent READ backgroundTransparent WRITE setBackgroundTransparent NOTIFY changed)
    Q_PROPERTY(QString backgroundColorHex READ backgroundColorHex NOTIFY changed)
    Q_PROPERTY(QColor backgroundColor READ backgroundColor WRITE setBackgroundColor NOTIFY changed)
    Q_PROPERTY(double backgroundOpacity READ backgroundOpacity WRITE setBackgroundOpacity NOTIFY changed)
    Q_PROPERTY(int encodingIndex READ encodingIndex WRITE setEncodingIndex NOTIFY changed)
    // Row values and labels, in the current language.
    Q_PROPERTY(QString autoLoadText READ autoLoadText NOTIFY changed)
    Q_PROPERTY(QString folderText READ folderText NOTIFY changed)
    Q_PROPERTY(QString folderCaption READ folderCaption NOTIFY changed)
    Q_PROPERTY(QString fontSizeText READ fontSizeText NOTIFY changed)
    Q_PROPERTY(QString fontSizeLabel READ fontSizeLabel NOTIFY changed)
    Q_PROPERTY(QString backgroundText READ backgroundText NOTIFY changed)
    Q_PROPERTY(QString opacityText READ opacityText NOTIFY changed)
    Q_PROPERTY(QString opacityLabel READ opacityLabel NOTIFY changed)
    Q_PROPERTY(QString encodingDescription READ encodingDescription NOTIFY changed)
    Q_PROPERTY(QStringList encodingNames READ encodingNames NOTIFY changed)
    Q_PROPERTY(QStringList availableFonts READ availableFonts CONSTANT)
    Q_PROPERTY(QVariantList languages READ languages CONSTANT)
    // Where the folder dialog opens: the user's Movies folder, if any.
    Q_PROPERTY(QUrl moviesFolder READ moviesFolder CONSTANT)

public:
    static constexpr double defaultFontSize = 24.0;
    static constexpr double defaultOpacity = 0.7;

    explicit SubtitleSettingsModel(QObject *parent = nullptr);
    // `style` is not used: it shares `store` in the app.
    SubtitleSettingsModel(SettingsStore *store, SubtitleStyleSettings *style, LanguageManager *language,
                          QObject *parent = nullptr);

    bool autoLoad() const;
    void setAutoLoad(bool on);
    QString globalSubtitleDirectory() const;
    QString preferredLanguage() const;
    void setPreferredLanguage(const QString &code);
    int preferredLanguageIndex() const;
    QString fontName() const;
    void setFontName(const QString &name);
    int fontIndex() const;
    // Not finite: the default (NaN) or the nearer end of the slider.
    double fontSize() const;
    void setFontSize(double size);
    QString textColorHex() const;
    QColor textColor() const;
    // Picked colours are opaque: stored as six digits.
    void setTextColor(const QColor &color);
    bool backgroundTransparent() const;
    void setBackgroundTransparent(bool on);
    QString backgroundColorHex() const;
    QColor backgroundColor() const;
    void setBackgroundColor(const QColor &color);
    double backgroundOpacity() const;
    void setBackgroundOpacity(double value);
    // Clamped to the list.
    int encodingIndex() const;
    void setEncodingIndex(int index);

    QString autoLoadText() const;
    QString folderText() const;
    QString folderCaption() const;
    QString fontSizeText() const;
    QString fontSizeLabel() const;
    QString backgroundText() const;
    QString opacityText() const;
    QString opacityLabel() const;
    QString encodingDescription() const;
    QStringList encodingNames() const;

    static QStringList availableFonts();
    static QVariantList languages();
    static QUrl moviesFolder();
    // The eight (name, description) pairs in the language's texts.
    static QList<QPair<QString, QString>> encodingOptions(const LanguageManager *language);
    static QString encodingKey(int index);

    // "#000000B2 (70%)", or the transparent word.
    QString backgroundDescription() const;
    // The style summary shown by the preview button.
    Q_INVOKABLE QString previewText() const;
    Q_INVOKABLE void resetTextColor();
    Q_INVOKABLE void setGlobalSubtitleDirectoryUrl(const QUrl &url);
    Q_INVOKABLE void clearGlobalSubtitleDirectory();
    // Writes the nine defaults; the preferred language stays.
    Q_INVOKABLE void resetSubtitleSettings();

signals:
    void changed();

private:
    QString text(const QString &key) const;
    void write(const QString &key, const QVariant &value);

    QPointer<SettingsStore> m_store;
    LanguageManager *m_language;
};

} // namespace kalvane
