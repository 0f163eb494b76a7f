// Renders the start screen, each tab of the main window and the settings
// window in English and in Croatian, and fails on a text of the other
// language: an English table text in the Croatian interface, Croatian letters
// in the English one, and a text shown alike in both (written into the code
// instead of looked up).
#include "MainFixtures.h"
#include "app/LanguageManager.h"
#include "sources/Server.h"
#include "sources/ServerManager.h"
#include "support/UiHarness.h"
#include "ui/live/LiveCardText.h"
#include "ui/main/NavigationState.h"
#include "ui/settings/SubtitleSettingsModel.h"

#include <QDir>
#include <QFontDatabase>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QRegularExpression>
#include <QtTest>

using namespace kalvane;
using namespace kalvane::test;

namespace {

using Screens = QMap<QString, QSet<QString>>; // screen -> texts shown

// Walks up to the root, because an item's own opacity says nothing about a transparent parent. A
// null item counts as not shown, so callers can pass the result of a failed lookup.
bool shown(QQuickItem *item)
{
    for (QQuickItem *p = item; p; p = p->parentItem())
        if (!p->isVisible() || p->opacity() <= 0)
            return false;
    return item != nullptr;
}

// Every text a visible text item shows, and a field's placeholder. Other
// items' "text" or "title" may hold a table key that a child looks up.
void collect(QQuickItem *item, QSet<QString> &out)
{
    // Stopping here skips the whole subtree, so an item needs no look at its ancestors. Position
    // and clipping are not considered: text scrolled out of view is still collected.
    if (!item->isVisible() || item->opacity() <= 0)
        return;
    // The class is tested by name along the inheritance chain, so types derived from these in QML
    // or C++ count too.
    const bool textItem = item->inherits("QQuickText") || item->inherits("QQuickTextInput")
                          || item->inherits("QQuickTextEdit");
    if (textItem) {
        for (const char *name : {"text", "placeholderText"}) {
            const QVariant v = item->property(name);
            // An item without the property returns an invalid variant, which the type check drops.
            // Trimming makes the texts comparable with each other whatever the padding.
            if (v.typeId() == QMetaType::QString && !v.toString().trimmed().isEmpty())
                out.insert(v.toString().trimmed());
        }
    }
    for (QQuickItem *child : item->childItems())
        collect(child, out);
}

// Returns a set, so a text shown several times in a window is reported once.
QSet<QString> textsOf(QQuickWindow *window)
{
    QSet<QString> out;
    collect(window->contentItem(), out);
    return out;
}

// Merges a language's JSON files into one map from key to text. A key met again in a later file
// replaces the earlier text.
QHash<QString, QString> table(const QString &language)
{
    QHash<QString, QString> out;
    // Reads the tables from the source tree, whose path the build supplies as a macro.
    QDir dir(QStringLiteral(KALVANE_SOURCE_DIR "/src/app/i18n/") + language);
    for (const QString &name : dir.entryList({QStringLiteral("*.json")}, QDir::Files)) {
        QFile f(dir.filePath(name));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QJsonObject obj = QJsonDocument::fromJson(f.readAll()).object();
        for (auto it = obj.begin(); it != obj.end(); ++it) {
            if (it.value().isString()) {
                out.insert(it.key(), it.value().toString());
            } else {
                // An object holds the forms of one text, and each gets its own entry: form "one"
                // of key "k" becomes "k#one". The forms are thus compared one by one between the
                // languages.
                const QJsonObject forms = it.value().toObject();
                for (auto f = forms.begin(); f != forms.end(); ++f)
                    out.insert(it.key() + QLatin1Char('#') + f.key(), f.value().toString());
            }
        }
    }
    return out;
}

// Names that are the same in every language: the app's, providers' and
// formats' names, and the test catalogue's data.
bool languageFree(const QString &text)
{
    // Matches text without a single letter, such as "12:30" or "–".
    static const QRegularExpression noWords(QStringLiteral("^[^\\p{L}]*$"));
    // Numbers with at most one unit at the end, such as "1.5 GB" or "1080p". The number may be
    // missing, so a bare "min" passes as well.
    static const QRegularExpression unitsOnly(
        QStringLiteral("^[\\d\\s.,:/%+\\-–—·•×x()]*(h|min|s|ms|MB|GB|KB|kB|p|pt|px|fps|kbps)?$"));
    static const QRegularExpression offsetOrColour(QStringLiteral("^(UTC|GMT)[+\\-−]?\\d*(:\\d\\d)?$|^#[0-9A-Fa-f]{6,8}$"));
    // Compared with the whole text, so a sentence that merely contains one of these names is not
    // exempt.
    static const QSet<QString> names = {
        "Kalvane", "OK", "EPG", "VLC", "M3U", "M3U8", "Xtream", "Xtream Codes", "Stalker", "Stalker Portal",
        "OpenSubtitles", "UTF-8", "ASCII", "HD", "4K", "SD", "UHD", "FHD", "TV", "IPTV", "URL", "MAC", "PIN", "UTC",
        "English", "Hrvatski", "AirPlay", "DLNA", "Chromecast", "Loopback Xtream", "demo", "Home",
    };
    if (noWords.match(text).hasMatch() || unitsOnly.match(text).hasMatch() || offsetOrColour.match(text).hasMatch()
        || names.contains(text))
        return true;
    // Font families are names.
    if (QFontDatabase::families().contains(text) || SubtitleSettingsModel::availableFonts().contains(text))
        return true;
    if (text.startsWith(QLatin1String("http://")) || text.startsWith(QLatin1String("https://")))
        return true;
    // The loopback catalogue's channels, categories, movies and series.
    static const QSet<QString> catalogue = [] {
        // Built once, on the first call, from the same bodies the loopback server hands out, so a
        // change to the test catalogue needs no change here.
        QSet<QString> out;
        for (const QByteArray &body : {MainCatalogue::liveCategories(), MainCatalogue::liveStreams(),
                                       MainCatalogue::vodCategories(), MainCatalogue::vodStreams(),
                                       MainCatalogue::seriesCategories(), MainCatalogue::series()}) {
            const QJsonArray rows = QJsonDocument::fromJson(body).array();
            for (const QJsonValue &row : rows)
                for (const char *key : {"name", "category_name", "genre", "plot"})
                    if (row.toObject().contains(QLatin1String(key))) {
                        // Rows of different kinds have different fields; the check above keeps a
                        // missing one from adding an empty text.
                        const QString value = row.toObject().value(QLatin1String(key)).toString();
                        // A card without a logo shows the name's initials.
                        out << value << livecards::towerInitials(value) << livecards::upperInitials(value);
                    }
        }
        return out;
    }();
    return catalogue.contains(text);
}

// Bundles one running app with the loopback server it talks to. The window is null until
// startApp() has returned one.
struct Run
{
    UiHarness ui;
    XtreamFixture xtream;
    QQuickWindow *window = nullptr;

    void set(const QString &key, const QVariant &value) { ui.stores().settings->setValue(key, value); }
    QQuickItem *find(const QString &name) const { return UiHarness::find<QQuickItem>(window, name); }
    // A fixed wait, which gives bindings and animations time to finish before texts are read or a
    // picture is taken.
    void settle() { QTest::qWait(500); }
    void shot(const QString &name) { UiHarness::save(UiHarness::grab(window), name); }
};

// The start screen with no server, the main window's tabs connected to the
// loopback catalogue, and the settings window, in `language`.
Screens render(const QString &language)
{
    // Returned empty when a window or view does not appear in time. The test then fails on its
    // check for empty screens.
    Screens screens;
    {
        // The block ends this first app before the second one, with a server, is started.
        Run run;
        // The settings are written before createRoot(), so the app already starts in the wanted
        // language and without the welcome guide.
        run.set("hasSeenWelcomeGuide", true);
        run.set("autoTestServers", false);
        run.set("appLanguage", language);
        run.ui.createRoot();
        run.window = run.ui.startApp();
        if (!run.window)
            return {};
        run.window->resize(1400, 860);
        // Waits up to five seconds for the splash to go. A splash item that does not exist counts
        // as gone.
        if (!waitFor([&] { return !shown(run.find("splash")); }, 5000))
            return {};
        run.settle();
        run.shot("language-start-" + language);
        screens["start screen"] = textsOf(run.window);
    }
    Run run;
    MainCatalogue::serve(run.xtream);
    run.set("hasSeenWelcomeGuide", true);
    run.set("autoTestServers", false);
    run.set("appLanguage", language);
    // The server entry needs the address of the running loopback, and it must be stored before the
    // root is created.
    seedLoopbackXtream(run.ui.stores().settings.get(), run.xtream.baseUrl());
    run.ui.createRoot();
    // These must come after createRoot(), which makes the manager, and before startApp(), so that
    // no artificial delay slows the connection.
    run.ui.root()->serverManager()->setTestPauseMs(0);
    run.ui.root()->serverManager()->setLoadDelayMs(0);
    run.window = run.ui.startApp();
    if (!run.window)
        return {};
    run.window->resize(1400, 860);
    if (!waitFor([&] { return shown(run.find("cinematicMainView")); }, 10000))
        return {};
    const QList<QPair<ContentTab, QString>> tabs = {{ContentTabs::Live, "live"},
                                                    {ContentTabs::Catchup, "catch-up"},
                                                    {ContentTabs::Movies, "movies"},
                                                    {ContentTabs::Series, "series"}};
    for (const auto &[tab, name] : tabs) {
        // The tab is switched through the shared state instead of a click, so the test does not
        // depend on the layout.
        NavigationState::shared()->setSelectedTab(tab);
        run.settle();
        run.shot("language-" + name + "-" + language);
        screens[name] = textsOf(run.window);
    }
    // Leaves the shared selection on Live instead of on Series, the last tab visited.
    NavigationState::shared()->setSelectedTab(ContentTabs::Live);
    // If the window is not found, no "settings" screen is recorded, and the test fails on the
    // missing entry.
    if (auto *settings = run.window->findChild<QQuickWindow *>(QStringLiteral("settingsWindow"))) {
        settings->show();
        QTest::qWaitForWindowExposed(settings);
        settings->resize(760, 1000);
        run.settle();
        UiHarness::save(UiHarness::grab(settings), "language-settings-" + language);
        screens["settings"] = textsOf(settings);
        settings->hide();
    }
    return screens;
}

} // namespace

// Has a single test, since the checks need both languages rendered side by side.
class TestInterfaceLanguage : public QObject
{
    Q_OBJECT

private slots:
    void eachScreenShowsOneLanguage();
};

void TestInterfaceLanguage::eachScreenShowsOneLanguage()
{
    const Screens en = render(QStringLiteral("en"));
    const Screens hr = render(QStringLiteral("hr"));
    // An empty screen contains no wrong text and would pass the checks below, so each one must
    // have shown something in both languages.
    for (const char *screen : {"start screen", "live", "catch-up", "movies", "series", "settings"}) {
        QVERIFY2(!en.value(screen).isEmpty(), screen);
        QVERIFY2(!hr.value(screen).isEmpty(), screen);
    }

    const QHash<QString, QString> enTable = table(QStringLiteral("en"));
    const QHash<QString, QString> hrTable = table(QStringLiteral("hr"));
    QSet<QString> sameInBoth; // texts the tables give alike
    QSet<QString> englishOnly, croatianOnly;
    // Compares by key: a text is alike when both tables give the same value for the same key.
    for (auto it = enTable.cbegin(); it != enTable.cend(); ++it) {
        if (hrTable.value(it.key()) == it.value())
            sameInBoth.insert(it.value());
    }
    // Needs its own loop after sameInBoth is complete, because one text can stand under several
    // keys and be alike for only some of them.
    for (auto it = enTable.cbegin(); it != enTable.cend(); ++it)
        if (!sameInBoth.contains(it.value()))
            englishOnly.insert(it.value());
    for (auto it = hrTable.cbegin(); it != hrTable.cend(); ++it)
        if (!sameInBoth.contains(it.value()))
            croatianOnly.insert(it.value());
    // Texts the two languages spell alike ("Format", "Status") are not a sign.
    const QSet<QString> bothTables = QSet<QString>(englishOnly).intersect(croatianOnly);

    // These letters reveal Croatian text that is in no table. Croatian words without them are
    // caught only through the table.
    static const QRegularExpression croatianLetters(QStringLiteral("[čćžšđČĆŽŠĐ]"));
    QStringList problems;
    for (auto it = hr.cbegin(); it != hr.cend(); ++it) {
        const QSet<QString> &enTexts = en.value(it.key());
        for (const QString &text : it.value()) {
            if (bothTables.contains(text))
                continue;
            // The table decides first, so an English-only text is reported even if languageFree()
            // would accept it. The second branch finds texts written into the code: shown in both
            // languages, not alike in the tables and not a name.
            if (englishOnly.contains(text))
                problems << QStringLiteral("%1 (hr): English text \"%2\"").arg(it.key(), text);
            else if (enTexts.contains(text) && !sameInBoth.contains(text) && !languageFree(text))
                problems << QStringLiteral("%1: \"%2\" shows in both languages").arg(it.key(), text);
        }
    }
    for (auto it = en.cbegin(); it != en.cend(); ++it)
        for (const QString &text : it.value()) {
            if (bothTables.contains(text))
                continue;
            // There is no languageFree() exemption here, so catalogue data with one of these
            // letters would be reported too.
            if (croatianOnly.contains(text) || croatianLetters.match(text).hasMatch())
                problems << QStringLiteral("%1 (en): Croatian text \"%2\"").arg(it.key(), text);
        }
    // Sets have no fixed order; sorting keeps the report the same from run to run. All findings
    // are then given in one failure.
    problems.sort();
    if (!problems.isEmpty())
        QFAIL(qPrintable(problems.join(QLatin1Char('\n'))));
}

// Creates a GUI application, which the windows and the font database need.
QTEST_MAIN(TestInterfaceLanguage)
#include "tst_interface_language.moc"
