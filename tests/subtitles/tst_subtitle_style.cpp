/*
 * Checks how subtitle options behave when they live in a settings store that several objects can
 * share. Each test builds its own TempStores and puts one or two SubtitleStyleSettings on that
 * store, writing through setters or straight to the keys. The checks pin the values read for unset
 * keys, what reset() writes and what it leaves alone, how a write through one object reaches
 * another, and how the title texts are formed.
 */
#include "subtitles/SubtitleStyleSettings.h"

#include "support/TempStores.h"

#include <QSignalSpy>
#include <QtTest>

using namespace kalvane;
using namespace kalvane::test;

class TestSubtitleStyle : public QObject
{
    Q_OBJECT
private slots:
    void defaults()
    {
        // Declared before the settings object and so destroyed after it, because s is handed a raw
        // pointer owned by these stores.
        TempStores stores;
        SubtitleStyleSettings s(stores.settings.get());
        QCOMPARE(s.autoLoad(), true);
        QCOMPARE(s.preferredLanguage(), QStringLiteral("hr"));
        QCOMPARE(s.fontName(), QStringLiteral("Helvetica"));
        QCOMPARE(s.fontSize(), 24.0);
        QCOMPARE(s.textColor(), QColor(Qt::white));
        // The sheet and the overlay read the unset opacity differently.
        QCOMPARE(s.sheetBackgroundOpacity(), 0.7);
        QCOMPARE(s.backgroundOpacity(), 0.5);
        // The title follows the sheet's 0.7, not the overlay's 0.5.
        QCOMPARE(s.opacityTitleValue(), QStringLiteral("70%"));
        QCOMPARE(s.fontSizeTitleValue(), QStringLiteral("24pt"));
        QCOMPARE(s.backgroundColor(), QColor(Qt::black));
        QVERIFY(s.autoScale());
        QVERIFY(s.textShadow());
        QCOMPARE(s.shadowRadius(), 3.0);
        QCOMPARE(s.shadowOpacity(), 0.8);
        // Reading must not store a default: the key has to stay absent for the two readers to keep
        // their different fallbacks.
        QVERIFY(stores.settings->jsonValue("subtitleBackgroundOpacity").isUndefined());
    }

    void resetWritesTheSheetsValues()
    {
        TempStores stores;
        SubtitleStyleSettings s(stores.settings.get());
        const QStringList overlayOnly{"subtitleBackgroundColorHex", "subtitleAutoScale", "subtitleTextShadow",
                                      "subtitleShadowColorHex", "subtitleShadowRadius", "subtitleShadowOpacity"};
        // These values differ from the defaults, so the overlay checks at the end would fail if
        // reset() restored them.
        stores.settings->setValue("subtitleBackgroundColorHex", "#FF000080");
        stores.settings->setValue("subtitleAutoScale", false);
        stores.settings->setValue("subtitleTextShadow", false);
        stores.settings->setValue("subtitleShadowColorHex", "#00FF00");
        stores.settings->setValue("subtitleShadowRadius", 7.0);
        stores.settings->setValue("subtitleShadowOpacity", 0.3);
        s.setGlobalSubtitleDirectory("/tmp/somewhere");
        s.setFontSize(40);
        s.setTextColor(QColor(10, 20, 30));
        s.setBackgroundOpacity(0.2);
        s.setAutoLoad(false);
        s.setEncodingIndex(3);

        s.reset();
        // Read from the store rather than through s, whose getters return the same defaults for a
        // missing key and so could not show that reset() wrote anything.
        QCOMPARE(stores.settings->boolValue("subtitleAutoLoad"), true);
        QCOMPARE(stores.settings->stringValue("globalSubtitleDirectory"), QString());
        QCOMPARE(stores.settings->stringValue("preferredSubtitleLanguage"), QStringLiteral("hr"));
        QCOMPARE(stores.settings->stringValue("subtitleFontName"), QStringLiteral("Helvetica"));
        QCOMPARE(stores.settings->doubleValue("subtitleFontSize"), 24.0);
        QCOMPARE(stores.settings->stringValue("subtitleTextColorHex"), QStringLiteral("#FFFFFF"));
        QCOMPARE(stores.settings->boolValue("subtitleBackgroundTransparent"), false);
        QCOMPARE(stores.settings->doubleValue("subtitleBackgroundOpacity"), 0.7);
        QCOMPARE(stores.settings->intValue("subtitleEncodingIndex"), 0);
        // Afterwards the overlay too draws the box at 0.7.
        QCOMPARE(s.backgroundOpacity(), 0.7);
        QCOMPARE(s.backgroundColorHex(), QStringLiteral("#FF000080"));
        QVERIFY(!s.autoScale());
        QVERIFY(!s.textShadow());
        QCOMPARE(s.shadowRadius(), 7.0);
        QCOMPARE(s.shadowOpacity(), 0.3);
    }

    void oneWriterEveryReader()
    {
        TempStores stores;
        SubtitleStyleSettings sheet(stores.settings.get());
        SubtitleStyleSettings overlay(stores.settings.get());
        // The spy watches the overlay while the sheet does the writing, so a signal proves that
        // the change travelled through the shared store.
        QSignalSpy spy(&overlay, &SubtitleStyleSettings::changed);
        sheet.setFontSize(36);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(overlay.fontSize(), 36.0);
        sheet.setTextColor(QColor(255, 0, 0, 40)); // the well has no opacity
        QCOMPARE(overlay.textColorHex(), QStringLiteral("#FF0000"));
        sheet.setBackgroundTransparent(true);
        QVERIFY(overlay.backgroundTransparent());
        sheet.setGlobalSubtitleDirectoryUrl(QUrl::fromLocalFile("/data/My Subs"));
        QCOMPARE(overlay.globalSubtitleDirectoryName(), QStringLiteral("My Subs"));
        stores.settings->setValue("unrelatedKey", 1);
        // Four writes give four signals: font size, text colour, transparency and directory. The
        // unrelated key adds none.
        QCOMPARE(spy.count(), 4);
    }

    void titles_data()
    {
        QTest::addColumn<double>("size");
        QTest::addColumn<double>("opacity");
        QTest::addColumn<QString>("sizeTitle");
        QTest::addColumn<QString>("opacityTitle");
        QTest::newRow("plain") << 24.0 << 0.7 << "24pt" << "70%";
        // A size of 25.9 must show as 25pt: the fraction is dropped, where rounding would give
        // 26pt.
        QTest::newRow("cut") << 25.9 << 0.35 << "25pt" << "35%";
        QTest::newRow("tenth steps") << 12.0 << 0.1 << "12pt" << "10%";
    }
    void titles()
    {
        QFETCH(double, size);
        QFETCH(double, opacity);
        TempStores stores;
        SubtitleStyleSettings s(stores.settings.get());
        s.setFontSize(size);
        s.setBackgroundOpacity(opacity);
        // QTEST compares with the current row's column of that name, so the name must match one
        // added in titles_data().
        QTEST(s.fontSizeTitleValue(), "sizeTitle");
        QTEST(s.opacityTitleValue(), "opacityTitle");
    }
};

// Runs without a GUI application, which QColor does not need.
QTEST_GUILESS_MAIN(TestSubtitleStyle)
#include "tst_subtitle_style.moc"
