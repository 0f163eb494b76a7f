/*
 * Checks how LanguageManager picks a language, looks up texts, fills placeholders, chooses plural
 * forms and translates Qt's own labels. Most tests build their own manager, set a language and
 * compare the returned text with a table row. The last two also install the manager as the shared
 * one, which the L shorthand and Qt's translations depend on, and remove it before it goes out of
 * scope. Expected texts are literal, so a change to the English or Croatian tables can require a
 * change here.
 */
#include "app/LanguageManager.h"
#include "support/TempStores.h"

#include <QSignalSpy>
#include <QtTest>

using namespace kalvane;

namespace {
const QString kTitleKey = QStringLiteral("settings.notif.test_complete.title");
const QString kBodyKey = QStringLiteral("settings.notif.test_complete.body");
const QString kTitleEn = QStringLiteral("Server test complete");
const QString kTitleHr = QString::fromUtf8("Testiranje servera završeno");
} // namespace

class TestLanguageManager : public QObject
{
    Q_OBJECT

private slots:
    void storedLanguage_data();
    void storedLanguage();
    void lookup_data();
    void lookup();
    void liveSwitch();
    void placeholders_data();
    void placeholders();
    void formatUsesCurrentTable();
    void pluralForms_data();
    void pluralForms();
    void sharedShorthand();
    void qtOwnTexts_data();
    void qtOwnTexts();
};

void TestLanguageManager::storedLanguage_data()
{
    QTest::addColumn<QVariant>("stored"); // invalid: nothing stored
    QTest::addColumn<QString>("language");

    QTest::newRow("nothing stored") << QVariant() << "en";
    QTest::newRow("hr stored") << QVariant("hr") << "hr";
    // A number could be converted to the text "5"; English is expected instead, so a stored value
    // of the wrong type counts as nothing stored.
    QTest::newRow("a number stored") << QVariant(5) << "en";
    QTest::newRow("a Boolean stored") << QVariant(true) << "en";
}

void TestLanguageManager::storedLanguage()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, language);

    test::TempStores stores;
    // The invalid QVariant marks the row in which the key must stay absent, as opposed to being
    // stored with an empty value.
    if (stored.isValid())
        stores.settings->setValue("appLanguage", stored);
    // Built after the value is stored, because no later call asks it to read the setting.
    LanguageManager manager(stores.settings.get());
    QCOMPARE(manager.currentLanguage(), language);
}

void TestLanguageManager::lookup_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");

    QTest::newRow("en") << "en" << kTitleKey << kTitleEn;
    QTest::newRow("hr") << "hr" << kTitleKey << kTitleHr;
    QTest::newRow("hr, key not in table") << "hr" << "no.such.key" << "no.such.key";
    QTest::newRow("en, key not in table") << "en" << "servers.nothing_here" << "servers.nothing_here";
    // A language without a table falls back to the English text; a key found nowhere, as in the
    // next row, comes back unchanged.
    QTest::newRow("de has no table: default localisation") << "de" << kTitleKey << kTitleEn;
    QTest::newRow("de, key not in any table") << "de" << "no.such.key" << "no.such.key";
    // The code must not work as a path: "../hr" gives the English title, not the Croatian one.
    QTest::newRow("path-like code") << "../hr" << kTitleKey << kTitleEn;
    QTest::newRow("empty code") << "" << kTitleKey << kTitleEn;
    QTest::newRow("empty key") << "en" << "" << "";
}

void TestLanguageManager::lookup()
{
    QFETCH(QString, language);
    QFETCH(QString, key);
    QFETCH(QString, text);

    LanguageManager manager;
    manager.setLanguage(language);
    // The code is reported as it was set, even when the texts come from the fallback.
    QCOMPARE(manager.currentLanguage(), language);
    QCOMPARE(manager.localized(key), text);
}

void TestLanguageManager::liveSwitch()
{
    LanguageManager manager;
    QCOMPARE(manager.currentLanguage(), QStringLiteral("en"));
    QSignalSpy language(&manager, &LanguageManager::currentLanguageChanged);
    QSignalSpy revision(&manager, &LanguageManager::revisionChanged);
    // Just a change of the number is checked below, not a particular value.
    const int before = manager.revision();

    manager.setLanguage("hr");
    QCOMPARE(manager.localized(kTitleKey), kTitleHr);
    QCOMPARE(language.count(), 1);
    QCOMPARE(revision.count(), 1);
    // Whoever watches the revision must see a new value, or texts already on screen would stay in
    // the old language.
    QVERIFY(manager.revision() != before);

    // The same code again: observers are told again, the texts stay.
    manager.setLanguage("hr");
    // Setting the same code is not filtered out: both counts go from 1 to 2.
    QCOMPARE(language.count(), 2);
    QCOMPARE(revision.count(), 2);
    QCOMPARE(manager.localized(kTitleKey), kTitleHr);

    manager.setLanguage("en");
    QCOMPARE(manager.localized(kTitleKey), kTitleEn);
}

void TestLanguageManager::placeholders_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QVariantList>("args");
    QTest::addColumn<QString>("text");

    QTest::newRow("two integers in order") << "%d of %d" << QVariantList{3, 5} << "3 of 5";
    // The numbers pick the arguments by position, which lets a translation reorder them: %2$d
    // takes 5 and %1$d takes 3.
    QTest::newRow("positional") << "%2$d / %1$d" << QVariantList{3, 5} << "5 / 3";
    QTest::newRow("object") << "Delete %@?" << QVariantList{"News"} << "Delete News?";
    QTest::newRow("C string") << "[%s]" << QVariantList{"x"} << "[x]";
    // The second value does not fit into 32 bits, so it would come out wrong if it were narrowed
    // on the way.
    QTest::newRow("long integers") << "%ld and %lld" << QVariantList{7, qint64(1234567890123)} << "7 and 1234567890123";
    // %% yields one percent sign and uses up no argument, so %d still gets 2.
    QTest::newRow("percent sign") << "100%% of %d" << QVariantList{2} << "100% of 2";
    // Rounded, not cut off: 2.26 becomes 2.3.
    QTest::newRow("precision") << "%.1f GB" << QVariantList{2.26} << "2.3 GB";
    QTest::newRow("default float") << "%f" << QVariantList{0.5} << "0.500000";
    // Padded on the left to five characters, so 42 gets three blanks.
    QTest::newRow("width") << "[%5d]" << QVariantList{42} << "[   42]";
    QTest::newRow("left aligned") << "[%-4d]" << QVariantList{7} << "[7   ]";
    QTest::newRow("zero padded") << "%02d:%02d" << QVariantList{5, 7} << "05:07";
    QTest::newRow("hex") << "%x/%X" << QVariantList{255, 255} << "ff/FF";
    // A placeholder without an argument becomes empty text; the blank before it stays.
    QTest::newRow("missing argument") << "%d of %d" << QVariantList{3} << "3 of ";
    QTest::newRow("trailing percent") << "50%" << QVariantList{} << "50%";
    // %z stays as written and takes no argument, so the 1 goes to %d.
    QTest::newRow("unknown conversion kept") << "%z %d" << QVariantList{1} << "%z 1";
    // Inserted text is not scanned again. Otherwise a title containing "%d" would be taken for a
    // placeholder.
    QTest::newRow("argument text not interpreted") << "%@" << QVariantList{"%d %@"} << "%d %@";
    // Surplus arguments are ignored.
    QTest::newRow("no placeholders") << "plain" << QVariantList{1} << "plain";
}

void TestLanguageManager::placeholders()
{
    QFETCH(QString, pattern);
    QFETCH(QVariantList, args);
    QFETCH(QString, text);
    QCOMPARE(LanguageManager::fillPlaceholders(pattern, args), text);
}

void TestLanguageManager::formatUsesCurrentTable()
{
    LanguageManager manager;
    QCOMPARE(manager.format(kBodyKey, {3, 5}), QStringLiteral("3 of 5 servers available"));
    manager.setLanguage("hr");
    QCOMPARE(manager.format(kBodyKey, {3, 5}), QStringLiteral("Dostupno 3 od 5 servera"));
    // An unknown key serves as its own pattern. It has no placeholder, so the argument has no
    // effect.
    QCOMPARE(manager.format("no.such.key", {1}), QStringLiteral("no.such.key"));
}

void TestLanguageManager::pluralForms_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("key");
    QTest::addColumn<qint64>("count");
    QTest::addColumn<QString>("text");

    const QString seasons = QStringLiteral("series.seasons_count");
    QTest::newRow("en 0") << "en" << seasons << qint64(0) << "0 seasons";
    QTest::newRow("en 1") << "en" << seasons << qint64(1) << "1 season";
    QTest::newRow("en 2") << "en" << seasons << qint64(2) << "2 seasons";
    // English uses the singular for 1 alone; a last digit of 1 is not enough.
    QTest::newRow("en 21") << "en" << seasons << qint64(21) << "21 seasons";
    QTest::newRow("hr 1") << "hr" << seasons << qint64(1) << "1 sezona";
    // Croatian has its own form for counts ending in 2 to 4. The form for 1 and the one for 5 and
    // up read alike for this word, so "sezone" is what tells the rules apart.
    QTest::newRow("hr 2") << "hr" << seasons << qint64(2) << "2 sezone";
    QTest::newRow("hr 4") << "hr" << seasons << qint64(4) << "4 sezone";
    QTest::newRow("hr 5") << "hr" << seasons << qint64(5) << "5 sezona";
    QTest::newRow("hr 11") << "hr" << seasons << qint64(11) << "11 sezona";
    // 12 ends in 2 but belongs to 11 to 14, which take the general form.
    QTest::newRow("hr 12") << "hr" << seasons << qint64(12) << "12 sezona";
    QTest::newRow("hr 14") << "hr" << seasons << qint64(14) << "14 sezona";
    QTest::newRow("hr 21") << "hr" << seasons << qint64(21) << "21 sezona";
    // 22 leaves 2 when divided by 10 and lies outside 12 to 14, so it takes the form for few.
    QTest::newRow("hr 22") << "hr" << seasons << qint64(22) << "22 sezone";
    // The exception looks at the last two digits: 112 leaves 12 when divided by 100, so it follows
    // 12 and not 2.
    QTest::newRow("hr 112") << "hr" << seasons << qint64(112) << "112 sezona";
    QTest::newRow("hr 0") << "hr" << seasons << qint64(0) << "0 sezona";
    // Both the text and the plural rule come from the English fallback here.
    QTest::newRow("no table: default forms") << "de" << seasons << qint64(1) << "1 season";
    // This entry has no plural forms; the count is simply filled into its text.
    QTest::newRow("plain text entry") << "en" << "progress.remaining.minutes" << qint64(1) << "1 min left";
    QTest::newRow("unknown key") << "hr" << "no.such.key" << qint64(3) << "no.such.key";
}

void TestLanguageManager::pluralForms()
{
    QFETCH(QString, language);
    QFETCH(QString, key);
    QFETCH(qint64, count);
    QFETCH(QString, text);
    LanguageManager manager;
    manager.setLanguage(language);
    // The count does two jobs: it selects the form and is also the number shown in the text.
    QCOMPARE(manager.formatCount(key, count), text);
    // Callers that do not pick a form get the general one.
    if (key == QLatin1String("series.seasons_count"))
        QCOMPARE(manager.localized(key), language == QLatin1String("hr") ? "%d sezona" : "%d seasons");
}

void TestLanguageManager::sharedShorthand()
{
    LanguageManager manager;
    manager.setLanguage("hr");
    LanguageManager::setShared(&manager);
    QCOMPARE(LanguageManager::shared(), &manager);
    QCOMPARE(L(kTitleKey), kTitleHr);
    // The manager is a local object, so the shared pointer must be cleared before this function
    // ends.
    LanguageManager::setShared(nullptr);
}

void TestLanguageManager::qtOwnTexts_data()
{
    QTest::addColumn<QByteArray>("context");
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<QString>("croatian");

    // The file dialog's labels and a standard button.
    QTest::newRow("Look in") << QByteArray("QFileDialog") << QByteArray("Look in:")
                             << QString::fromUtf8("Pogledaj u:");
    QTest::newRow("Files of type") << QByteArray("QFileDialog") << QByteArray("Files of type:")
                                   << QString::fromUtf8("Datoteke ove vrste:");
    QTest::newRow("Cancel") << QByteArray("QPlatformTheme") << QByteArray("Cancel")
                            << QString::fromUtf8("Odustani");
    // Qt Quick's own dialogs: labels Qt's catalogues leave out come from ours.
    QTest::newRow("quick file dialog's Filter") << QByteArray("FileDialog") << QByteArray("Filter")
                                                << QString::fromUtf8("Filtar");
    QTest::newRow("quick file dialog's File name") << QByteArray("FileDialog") << QByteArray("File name")
                                                   << QString::fromUtf8("Naziv datoteke");
    QTest::newRow("quick colour dialog's Color") << QByteArray("ColorDialog") << QByteArray("Color")
                                                 << QString::fromUtf8("Boja");
}

void TestLanguageManager::qtOwnTexts()
{
    QFETCH(QByteArray, context);
    QFETCH(QByteArray, source);
    QFETCH(QString, croatian);
    const QString english = QString::fromLatin1(source);
    // A lambda, so that the translation is looked up anew after each language change below.
    auto qtText = [&] { return QCoreApplication::translate(context.constData(), source.constData()); };

    LanguageManager manager;
    LanguageManager::setShared(&manager);
    // With no translation in effect, Qt returns the source text, which is the English label.
    QCOMPARE(qtText(), english);

    manager.setLanguage("hr");
    QCOMPARE(qtText(), croatian);

    // Going back to English must withdraw the Croatian texts, not just stop adding new ones.
    manager.setLanguage("en");
    QCOMPARE(qtText(), english);

    // A manager that is not the shared one leaves Qt's texts alone.
    LanguageManager other;
    other.setLanguage("hr");
    QCOMPARE(qtText(), english);

    LanguageManager::setShared(nullptr);
}

// Creates a QCoreApplication without a GUI, which is enough for translate() to work.
QTEST_GUILESS_MAIN(TestLanguageManager)
#include "tst_language_manager.moc"
