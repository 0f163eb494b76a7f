// The settings window of the real app under X: Ctrl+, opens it, the
// language relabels it at once, the theme and the guide time shift reach the
// store, the server export writes its file and importing it again reports
// duplicates; screenshots in dark, light and Croatian.

#include "app/LanguageManager.h"
#include "app/SettingsStore.h"
#include "parental/ParentalControlManager.h"
#include "root/AppRoot.h"
#include "sources/Server.h"
#include "sources/ServerManager.h"
#include "support/TestUtil.h"
#include "support/UiHarness.h"
#include "ui/app/DialogLook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QQmlProperty>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QtTest>

using namespace kalvane;
using namespace kalvane::test;

namespace {

// Puts one M3U server into the store under the key that ServerManager names. The address is on the
// local machine, so loading the list never leaves it. The import test later counts on there being
// exactly this one server.
void seedServer(SettingsStore *store)
{
    Server s = Server::create("Home", ServerType::m3u, QStringLiteral("http://127.0.0.1:9/list.m3u"),
                              QDateTime::currentDateTimeUtc());
    s.m3uURL = s.url;
    store->setValue(QString::fromLatin1(ServerManager::serversKey), QString::fromUtf8(serversToJson({s}, false)));
}

// Emits the button's clicked signal by name instead of sending a mouse event, so the button may be
// scrolled out of sight. Handlers in the same thread have run by the time it returns. A button
// that was not found gives false, which fails the caller's QVERIFY.
bool press(QObject *button)
{
    return button && QMetaObject::invokeMethod(button, "clicked");
}

// Saves the whole page, scrolled in steps, as name-1, name-2, ...
void savePages(QQuickWindow *window, QObject *view, const QString &name)
{
    auto *scroller = UiHarness::find<QQuickItem>(window, QStringLiteral("settingsScroller"));
    auto *flick = scroller ? qvariant_cast<QQuickItem *>(scroller->property("contentItem")) : nullptr;
    if (!flick)
        return;
    const qreal total = flick->property("contentHeight").toReal();
    const qreal page = flick->height();
    int n = 0;
    // Steps by nine tenths of the visible height, so neighbouring pictures overlap. With 2500 of
    // content and a page of 1000, y runs 0, 900, 1800; the last is held back to 1500, and 1800 +
    // 1000 reaches the end, which gives three pictures. A page shorter than the window gives one.
    // The limit of 8 also ends the loop if the page has no height.
    for (qreal y = 0; n < 8; y += page * 0.9) {
        flick->setProperty("contentY", qMin(y, qMax<qreal>(0, total - page)));
        QTest::qWait(120);
        UiHarness::save(UiHarness::grab(window), QStringLiteral("%1-%2").arg(name).arg(++n));
        if (y + page >= total)
            break;
    }
    flick->setProperty("contentY", 0);
    Q_UNUSED(view);
}

// What is laid out wrongly under `root`: in every column layout the shown
// items sit one below the other inside it, and in every row layout inside
// its height. Names the items at fault.
void layoutFaults(QQuickItem *item, QStringList &faults)
{
    // The class name is matched by part, so QQuickColumnLayout counts, and so does a type
    // generated from QML whose name contains the word.
    const QByteArray type = item->metaObject()->className();
    const bool column = type.contains("ColumnLayout");
    const bool row = type.contains("RowLayout");
    // Starts above the layout, so the first shown child at y 0 has nothing to overlap.
    qreal lastBottom = -1;
    QString lastName;
    const auto name = [](QQuickItem *i) {
        QString n = i->objectName();
        if (n.isEmpty())
            n = QString::fromLatin1(i->metaObject()->className());
        // Puts the names of named ancestors in front, nearest first, until the name holds three
        // slashes, so that an unnamed item can still be found from the failure message, as in
        // sections/card/row/QQuickText.
        for (QQuickItem *p = i->parentItem(); p && n.count(QLatin1Char('/')) < 3; p = p->parentItem())
            if (!p->objectName().isEmpty())
                n = p->objectName() + QLatin1Char('/') + n;
        return n;
    };
    for (QQuickItem *child : item->childItems()) {
        // A layout gives hidden items no place, so their old positions mean nothing. Items left
        // out here are not searched either, with everything below them.
        if (!child->isVisible() || child->height() <= 0 || child->width() <= 0)
            continue;
        if (column) {
            // Half a pixel is allowed for rounding. If the item above ends at 40, one starting at
            // 39.6 passes and one starting at 39.2 is reported.
            if (child->y() < lastBottom - 0.5)
                faults << QStringLiteral("%1 overlaps %2").arg(name(child), lastName);
            if (child->y() + child->height() > item->height() + 0.5)
                faults << QStringLiteral("%1 below its column (%2 + %3 > %4)")
                              .arg(name(child)).arg(child->y()).arg(child->height()).arg(item->height());
            lastBottom = child->y() + child->height();
            lastName = name(child);
        }
        if (row && (child->y() < -0.5 || child->y() + child->height() > item->height() + 0.5))
            faults << QStringLiteral("%1 outside its row").arg(name(child));
        // Goes down through every shown child, whether or not this item is a layout, because
        // layouts may sit deep inside plain items.
        layoutFaults(child, faults);
    }
}

// Where every shown item under `item` sits, relative to `item`, keyed by its
// place in the tree and named for a failure message.
void geometry(QQuickItem *root, QQuickItem *item, const QString &path, QMap<QString, QRectF> &out)
{
    const QList<QQuickItem *> children = item->childItems();
    for (int i = 0; i < children.size(); ++i) {
        QQuickItem *child = children[i];
        if (!child->isVisible())
            continue;
        // The index counts hidden siblings too, so showing or hiding one item does not rename the
        // others. The third child, named x, of an unnamed first child gets the key /0/2:x.
        QString key = path + QLatin1Char('/') + QString::number(i);
        if (!child->objectName().isEmpty())
            key += QLatin1Char(':') + child->objectName();
        // Mapped to the root and not to the window, so scrolling the page does not count as a
        // move.
        out.insert(key, child->mapRectToItem(root, QRectF(0, 0, child->width(), child->height())));
        geometry(root, child, key, out);
    }
}

QMap<QString, QRectF> geometry(QQuickItem *root)
{
    QMap<QString, QRectF> out;
    geometry(root, root, QString(), out);
    return out;
}

} // namespace

// The tests share one running app and one settings window, and Qt Test runs the slots in the order
// they are declared. Each test therefore finds the window size, theme, language and store as the
// ones before it left them, which is why many of them put back what they change. The window
// pointers come from the app that m_ui holds and are only good while it lives.
class TestSettingsScreens : public QObject
{
    Q_OBJECT
    std::unique_ptr<UiHarness> m_ui;
    QQuickWindow *m_main = nullptr;
    QQuickWindow *m_settings = nullptr;
    // Holds this run's home folder and the corrupt import file. It is removed with the test
    // object, after cleanupTestCase has ended the app.
    QTemporaryDir m_exports;
    QString m_home;

    // Read from the window on each call and not kept, because closing the window takes the view
    // away and showing it again brings a new one. In between it is null, which the tests use to
    // tell a fresh screen from the old one.
    QQuickItem *view() const { return qvariant_cast<QQuickItem *>(m_settings->property("view")); }
    QObject *find(const char *name) const { return UiHarness::find<QObject>(m_settings, QString::fromLatin1(name)); }
    SettingsStore *store() const { return m_ui->stores().settings.get(); }

private slots:
    void initTestCase()
    {
        // Dialogs open in this run's own home, never the user's.
        m_home = m_exports.filePath(QStringLiteral("home"));
        QVERIFY(QDir().mkpath(m_home));
        // Has to be set before the harness and the app are created, so that whatever looks up the
        // home folder from then on gets this one.
        qputenv("HOME", m_home.toLocal8Bit());
        m_ui = std::make_unique<UiHarness>();
        // These values and the server are in the store before the app starts, so it comes up with
        // them and not with changes made under it.
        store()->setValue("hasSeenWelcomeGuide", true);
        store()->setValue("autoTestServers", true);
        seedServer(store());
        m_main = m_ui->startApp();
        QVERIFY(m_main);
        // The splash may stay up for a while, and the tests need the main window itself, so this
        // waits up to five seconds.
        QTRY_VERIFY_WITH_TIMEOUT(!UiHarness::find<QQuickItem>(m_main, "splash")->isVisible(), 5000);
        // The settings window already exists as a child of the main window and is merely hidden.
        // That lets the pointer be taken once here and kept through every close and show.
        m_settings = m_main->findChild<QQuickWindow *>(QStringLiteral("settingsWindow"));
        QVERIFY(m_settings);
        QVERIFY(!m_settings->isVisible());
    }

    void ctrlCommaOpensTheWindow()
    {
        // A shortcut only fires in the active window, so the key press has to wait for the
        // activation.
        m_main->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_main));
        QTest::keyClick(m_main, Qt::Key_Comma, Qt::ControlModifier);
        QTRY_VERIFY(m_settings->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(m_settings));
        QTRY_VERIFY(view());
        QVERIFY(UiHarness::showsText(m_settings->contentItem(), QStringLiteral("General")));
        // Laid out right the first time, before anything moves it again.
        QTest::qWait(100);
        QStringList faults;
        layoutFaults(UiHarness::find<QQuickItem>(m_settings, QStringLiteral("sections")), faults);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        UiHarness::save(UiHarness::grab(m_settings), QStringLiteral("settings-first-showing"));

        // A relayout (another language and back) moves nothing: the first
        // showing already had every size it needed.
        auto *sections = UiHarness::find<QQuickItem>(m_settings, QStringLiteral("sections"));
        // Taken before the language changes, as the picture of the first layout. Both snapshots
        // are in English, so differing text lengths cannot account for a difference.
        const QMap<QString, QRectF> first = geometry(sections);
        QVERIFY(press(find("language_hr")));
        QTRY_VERIFY(UiHarness::showsText(m_settings->contentItem(), QStringLiteral("Općenito")));
        QVERIFY(press(find("language_en")));
        QTRY_VERIFY(UiHarness::showsText(m_settings->contentItem(), QStringLiteral("General")));
        QTest::qWait(100);
        const QMap<QString, QRectF> again = geometry(sections);
        QStringList moved;
        for (auto it = again.cbegin(); it != again.cend(); ++it) {
            const QRectF was = first.value(it.key());
            // Asked apart from the lookup above, since value() returns an empty rectangle for a
            // missing key and a newly shown item would otherwise be reported as moved from 0,0.
            if (!first.contains(it.key()))
                moved << it.key() + QStringLiteral(" was not shown");
            else if (qAbs(was.y() - it->y()) > 0.5 || qAbs(was.x() - it->x()) > 0.5 || qAbs(was.height() - it->height()) > 0.5)
                moved << QStringLiteral("%1 at %2,%3 %4 high, then at %5,%6 %7 high")
                             .arg(it.key()).arg(was.x()).arg(was.y()).arg(was.height()).arg(it->x()).arg(it->y())
                             .arg(it->height());
        }
        // Only the first twenty are printed, because one wrong height near the top can shift
        // everything below it.
        QVERIFY2(moved.isEmpty(), qPrintable(moved.mid(0, 20).join(QLatin1Char('\n'))));

        // Tall enough to show much of the page at once. The focus test that follows runs at this
        // size.
        m_settings->resize(760, 1000);
        QTest::qWait(200);
        savePages(m_settings, view(), QStringLiteral("settings-dark"));
    }

    // Tab reaches the screen's controls one after another and each shows
    // that it has the focus: the picture around it changes when the focus
    // comes to it.
    void tabShowsWhereTheFocusIs()
    {
        m_settings->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_settings));
        auto *flick = qvariant_cast<QQuickItem *>(
            UiHarness::find<QQuickItem>(m_settings, QStringLiteral("settingsScroller"))->property("contentItem"));
        QVERIFY(flick);
        // Each control is compared with the page as it was just before the
        // focus came and just after it left, where the page did not scroll.
        QList<QQuickItem *> order;
        QList<QImage> shots;
        QList<qreal> scrolls;
        // Where each control stood when it had the focus: the page scrolls
        // to bring a control that takes the focus into sight.
        QList<QRect> areas;
        // The first picture is taken before any Tab, so the lists are offset by one: shots[i + 1]
        // shows the page while order[i] has the focus, shots[i] is just before that and shots[i +
        // 2] just after. The scroll positions follow the same numbering.
        shots << UiHarness::grab(m_settings);
        scrolls << flick->property("contentY").toReal();
        for (int i = 0; i < 80; ++i) {
            QTest::keyClick(m_settings, Qt::Key_Tab);
            QTest::qWait(60);
            QQuickItem *item = m_settings->activeFocusItem();
            order << item;
            // Four pixels wider on each side than the control, since a focus ring may be drawn
            // outside it. Without a focused item an empty rectangle keeps the lists equally long.
            areas << (item ? item->mapRectToScene(QRectF(-4, -4, item->width() + 8, item->height() + 8)).toAlignedRect()
                           : QRect());
            shots << UiHarness::grab(m_settings);
            scrolls << flick->property("contentY").toReal();
            // indexOf gives the first place of the item, so any other value than the last index
            // means that the focus has come round to a control already visited. The limit of 80
            // ends the walk if that does not happen.
            if (!item || order.indexOf(item) != order.size() - 1)
                break;
        }
        // Looks for a single differing pixel. The area is in scene coordinates and used directly
        // as pixel positions, so it has to lie inside both pictures; the caller cuts it to the
        // focused one.
        const auto differs = [](const QImage &a, const QImage &b, const QRect &area) {
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x)
                    if (a.pixel(x, y) != b.pixel(x, y))
                        return true;
            return false;
        };
        QSet<QQuickItem *> seen;
        QStringList unmarked;
        // The last entry is left out because it has no picture after it. It is usually the
        // repeated control that ended the walk, and its picture serves as the "after" of the one
        // before.
        for (int i = 0; i + 1 < order.size(); ++i) {
            QQuickItem *item = order[i];
            if (!item || seen.contains(item))
                break;
            seen.insert(item);
            const QImage &focused = shots[i + 1];
            const QRect area = areas[i].intersected(focused.rect());
            bool compared = false, changed = false;
            // For the control at index 3 this compares picture 4 with pictures 3 and 5. A picture
            // with another scroll position is passed over, since the whole area would differ there
            // whatever the focus did.
            for (int other : {i, i + 2}) {
                if (scrolls[other] != scrolls[i + 1] || area.isEmpty())
                    continue;
                compared = true;
                changed = changed || differs(shots[other], focused, area);
            }
            // A control whose neighbouring pictures were both scrolled is not judged at all. One
            // difference, on gaining or on losing the focus, is enough to pass.
            if (compared && !changed) {
                QString name = item->objectName();
                for (QQuickItem *p = item->parentItem(); p && name.isEmpty(); p = p->parentItem())
                    name = p->objectName();
                unmarked << QStringLiteral("%1 (%2)").arg(name, QString::fromLatin1(item->metaObject()->className()));
            }
        }
        // Without this lower bound, a focus that is lost after the first Tab would leave nothing
        // to compare and the test would pass.
        QVERIFY2(seen.size() >= 5, qPrintable(QString::number(seen.size())));
        QVERIFY2(unmarked.isEmpty(), qPrintable(unmarked.join(QLatin1Char('\n'))));
        flick->setProperty("contentY", 0);
    }

    // A menu's box stays dark in the dark theme while its menu is open, and
    // the arrows move the menu's current entry.
    void openMenuStaysDark()
    {
        store()->setValue("appTheme", QStringLiteral("dark"));
        m_settings->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_settings));
        auto *picker = UiHarness::find<QQuickItem>(m_settings, QStringLiteral("themePicker"));
        QVERIFY(picker);
        // Given as if by Tab, so the picker is in its keyboard state and Space opens its menu.
        picker->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(m_settings, Qt::Key_Space);
        auto *popup = qvariant_cast<QObject *>(picker->property("popup"));
        QVERIFY(popup);
        QTRY_VERIFY(popup->property("opened").toBool());
        // A combo box counts as down while its menu is open. The fill is read in that state, as
        // this is where a style tends to swap in another colour.
        QVERIFY(picker->property("down").toBool());
        auto *box = qvariant_cast<QQuickItem *>(picker->property("background"));
        QVERIFY(box);
        const QColor fill = box->property("color").value<QColor>();
        QVERIFY2(fill.lightnessF() < 0.35, qPrintable(fill.name()));
        const int before = picker->property("highlightedIndex").toInt();
        QTest::keyClick(m_settings, Qt::Key_Down);
        // Down stops at the last entry, index 2: from 1 it goes to 2, and from 2 it stays there.
        QTRY_COMPARE(picker->property("highlightedIndex").toInt(), qMin(before + 1, 2));
        UiHarness::save(UiHarness::grab(m_settings), QStringLiteral("settings-menu-open"));
        QTest::keyClick(m_settings, Qt::Key_Escape);
        QTRY_VERIFY(!popup->property("visible").toBool());
        QVERIFY(m_settings->isVisible()); // Escape closed the menu alone
        // Moving the highlight is not choosing. After Escape the store still has to hold the theme
        // set at the start.
        QCOMPARE(store()->stringValue("appTheme").value_or(QString()), QStringLiteral("dark"));
    }

    // The recording card at the smallest window and a large one, in both
    // languages, each time on a fresh screen: each row's icon sits level
    // with its texts and every control stays inside the card.
    void recordingCardHoldsItsRows_data()
    {
        // Makes four rows, two sizes in two languages. The smallest size is read from the window
        // itself, so the test follows a change of its minimum.
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("language");
        for (const QString &language : {QStringLiteral("en"), QStringLiteral("hr")}) {
            QTest::addRow("smallest %s", qPrintable(language)) << m_settings->minimumSize() << language;
            QTest::addRow("large %s", qPrintable(language)) << QSize(1400, 1000) << language;
        }
    }

    void recordingCardHoldsItsRows()
    {
        QFETCH(QSize, size);
        QFETCH(QString, language);
        // The language buttons are part of the view, so this has to come before the window is
        // closed.
        QVERIFY(press(find(qPrintable(QStringLiteral("language_") + language))));
        // A fresh screen, shown at that size from the start.
        m_settings->close();
        // Waiting for the old view to go ensures that the one found below was built at the new
        // size and not merely resized.
        QTRY_VERIFY(!view());
        m_settings->resize(size);
        m_settings->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_settings));
        QTRY_VERIFY(view());
        QTRY_COMPARE(m_settings->size(), size);
        auto *section = UiHarness::find<QQuickItem>(m_settings, QStringLiteral("recordingSection"));
        auto *flick = qvariant_cast<QQuickItem *>(
            UiHarness::find<QQuickItem>(m_settings, QStringLiteral("settingsScroller"))->property("contentItem"));
        QVERIFY(section && flick);
        QTest::qWait(150);
        // The scroller's content item is the flickable, and the flickable's own content item is
        // the part that moves. A position mapped to that part does not depend on how far the page
        // is scrolled, so it can serve as contentY directly; 20 less leaves a margin above the
        // card.
        auto *content = qvariant_cast<QQuickItem *>(flick->property("contentItem"));
        flick->setProperty("contentY", section->mapToItem(content, QPointF(0, 0)).y() - 20);
        QTest::qWait(150);
        UiHarness::save(UiHarness::grab(m_settings),
                        QStringLiteral("settings-recording-%1x%2-%3").arg(size.width()).arg(size.height()).arg(language));

        QStringList faults;
        for (const char *name : {"instantRow", "folderRow", "scheduledRow"}) {
            auto *row = UiHarness::findItem(section, QString::fromLatin1(name));
            QVERIFY(row);
            if (!row->isVisible())
                continue;
            // Relies on how the QML is nested: the card is the row's parent's parent. A wrapper
            // added in between would make this measure another item.
            QQuickItem *card = row->parentItem() ? row->parentItem()->parentItem() : nullptr;
            QVERIFY(card);
            const QRectF cardBox = card->mapRectToScene(QRectF(0, 0, card->width(), card->height()));
            const QList<QQuickItem *> parts = row->childItems();
            // Also relies on the order of the children: the icon first, the texts second, then at
            // least one control.
            QVERIFY(parts.size() >= 3);
            QQuickItem *icon = parts.at(0);
            QQuickItem *texts = parts.at(1);
            const QRectF iconBox = icon->mapRectToScene(QRectF(0, 0, icon->width(), icon->height()));
            const QRectF textBox = texts->mapRectToScene(QRectF(0, 0, texts->width(), texts->height()));
            // Compares the vertical centres and allows two pixels, so an icon at 100 beside texts
            // at 101.5 passes and one beside texts at 103 is reported.
            if (qAbs(iconBox.center().y() - textBox.center().y()) > 2)
                faults << QStringLiteral("%1: icon centre at %2, its texts' centre at %3")
                              .arg(QString::fromLatin1(name)).arg(iconBox.center().y()).arg(textBox.center().y());
            for (QQuickItem *part : parts) {
                if (!part->isVisible() || part->width() <= 0)
                    continue;
                const QRectF box = part->mapRectToScene(QRectF(0, 0, part->width(), part->height()));
                if (box.left() < cardBox.left() - 0.5 || box.right() > cardBox.right() + 0.5)
                    faults << QStringLiteral("%1: %2 spans %3..%4 outside the card's %5..%6")
                                  .arg(QString::fromLatin1(name), QString::fromLatin1(part->metaObject()->className()))
                                  .arg(box.left()).arg(box.right()).arg(cardBox.left()).arg(cardBox.right());
            }
        }
        // The scroll position and the language are put back before the faults are checked, because
        // a failing QVERIFY2 returns at once and would leave the later tests in Croatian.
        flick->setProperty("contentY", 0);
        QVERIFY(press(find("language_en")));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // With a PIN set, the parental sheet holds more than a small window
    // shows: a turn of the mouse wheel over it scrolls it.
    void parentalSheetScrollsWithTheWheel()
    {
        auto *parental = m_ui->root()->parentalControlManager();
        // The manager loads the PIN in its own time, so setting one has to wait until that is
        // done.
        QTRY_VERIFY(parental->property("isPINLoaded").toBool());
        QVERIFY(await(parental->setupPIN(QStringLiteral("1357"))));
        m_settings->resize(m_settings->minimumSize());
        QTRY_COMPARE(m_settings->size(), m_settings->minimumSize());
        QVERIFY(press(find("parentalConfigureButton")));
        auto *sheet = find("parentalSettingsSheet");
        QTRY_VERIFY(sheet->property("opened").toBool());
        QQuickItem *scroller = nullptr;
        // The scroller may appear only after the sheet has opened, so the search is repeated on
        // each try and the last result is kept.
        QTRY_VERIFY((scroller = UiHarness::find<QQuickItem>(m_settings, QStringLiteral("parentalScroller"))));
        auto *flick = qvariant_cast<QQuickItem *>(scroller->property("contentItem"));
        QVERIFY(flick);
        // Makes sure that there is something to scroll; otherwise the wheel could not move the
        // sheet however well it worked.
        QTRY_VERIFY(flick->property("contentHeight").toReal() > flick->height() + 100);
        QCOMPARE(flick->property("contentY").toReal(), 0.0);
        const QPointF at = scroller->mapToScene(QPointF(scroller->width() / 2, scroller->height() / 2));
        for (int i = 0; i < 3; ++i) {
            // An angle of 120 is one notch of an ordinary wheel, and the minus sign turns it
            // towards the user, which scrolls down. The event goes to the window and not to the
            // sheet, so Qt Quick itself has to find the item under the pointer.
            QWheelEvent wheel(at, m_settings->mapToGlobal(at.toPoint()), QPoint(), QPoint(0, -120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(m_settings, &wheel);
        }
        QTRY_VERIFY2(flick->property("contentY").toReal() > 0, "the wheel scrolls the sheet");
        UiHarness::save(UiHarness::grab(m_settings), QStringLiteral("settings-parental-scrolled"));
        QVERIFY(press(find("parentalSettingsDone")));
        QTRY_VERIFY(!sheet->property("visible").toBool());
        // Takes the PIN away again, so the later tests run without one as the earlier ones did.
        QVERIFY(await(parental->removePIN(QStringLiteral("1357"))));
    }

    void croatianRelabelsAtOnce()
    {
        QVERIFY(press(find("language_hr")));
        // Checked without waiting, since press() has already run the button's handler. The texts
        // below are waited for.
        QCOMPARE(store()->stringValue("appLanguage").value_or(QString()), QStringLiteral("hr"));
        QTRY_VERIFY(UiHarness::showsText(m_settings->contentItem(), QStringLiteral("Općenito")));
        QVERIFY(m_settings->isVisible()); // no save, no close
        savePages(m_settings, view(), QStringLiteral("settings-croatian"));
        QVERIFY(press(find("language_en")));
        QTRY_VERIFY(UiHarness::showsText(m_settings->contentItem(), QStringLiteral("General")));
    }

    void lightThemeAndTimeShiftReachTheStore()
    {
        auto *themePicker = find("themePicker");
        QVERIFY(themePicker);
        // Emits the signal that choosing an entry would emit, without opening the menu. Index 0
        // stands for light and 1 for dark. The signal alone does not move the picker's own current
        // index, so this tests the way from the signal to the store.
        QVERIFY(QMetaObject::invokeMethod(themePicker, "activated", Q_ARG(int, 0)));
        QCOMPARE(store()->stringValue("appTheme").value_or(QString()), QStringLiteral("light"));
        QTest::qWait(200);
        const QImage light = UiHarness::grab(m_settings);
        // The page's backdrop is light at the top.
        QVERIFY2(qGray(light.pixel(10, 10)) > 200, "light backdrop");
        savePages(m_settings, view(), QStringLiteral("settings-light"));

        auto *shift = find("timeshiftPicker");
        QVERIFY(shift);
        QVERIFY(QMetaObject::invokeMethod(shift, "activated", Q_ARG(int, 7))); // "+1h30"
        // One hour and a half is 60 + 30 = 90 minutes. A missing value would read as 0 and fail.
        QCOMPARE(store()->intValue("epgTimeshiftMinutes").value_or(0), 90);

        // Back to dark, which the tests after this one start from.
        QVERIFY(QMetaObject::invokeMethod(themePicker, "activated", Q_ARG(int, 1)));
        QCOMPARE(store()->stringValue("appTheme").value_or(QString()), QStringLiteral("dark"));
    }

    void exportWritesItsFileAndImportFindsDuplicates()
    {
        QVERIFY(m_exports.isValid());
        m_settings->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_settings));
        QVERIFY(press(find("exportButton")));
        auto *dialog = find("exportDialog");
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->property("visible").toBool());
        // The keyboard is in the file name field, ready for a name.
        QTRY_COMPARE(m_settings->activeFocusItem() ? m_settings->activeFocusItem()->objectName() : QString(),
                     QStringLiteral("fileNameTextField"));
        // In the interface's language, and with a path bar that is not a
        // white strip in the dark theme.
        const QString language = LanguageManager::shared()->currentLanguage();
        // Set through the manager and not with the screen's buttons, because the export dialog is
        // open: its label has to change while it is showing, and then change back.
        LanguageManager::shared()->setLanguage(QStringLiteral("hr"));
        QTRY_COMPARE(dialog->property("rejectLabel").toString(), QStringLiteral("Odustani"));
        LanguageManager::shared()->setLanguage(language);
        QTRY_COMPARE(dialog->property("rejectLabel").toString(), L(QStringLiteral("general.cancel")));
        store()->setValue("appTheme", QStringLiteral("dark"));
        // The path bars are waited for first, since a loop over an empty list would check nothing
        // and pass.
        QTRY_VERIFY(!DialogLook::pathBars(m_settings).isEmpty());
        for (QQuickItem *bar : DialogLook::pathBars(m_settings)) {
            auto *background = bar->property("background").value<QQuickItem *>();
            QVERIFY(background);
            QTRY_VERIFY2(background->property("color").value<QColor>().lightnessF() < 0.5,
                         qPrintable(background->property("color").value<QColor>().name()));
        }
        UiHarness::save(UiHarness::grab(m_settings), QStringLiteral("settings-export-dialog"));
        const QString name = QStringLiteral("Kalvane-serveri-") + QDate::currentDate().toString("yyyy-MM-dd")
            + QStringLiteral(".json");
        QVERIFY2(dialog->property("selectedFile").toUrl().toLocalFile().endsWith(name),
                 qPrintable(dialog->property("selectedFile").toUrl().toString()));
        const QString path = QDir(m_home).filePath(name);
        // The offered name in the offered folder (this test's home).
        QVERIFY(QMetaObject::invokeMethod(dialog, "accept"));
        QTRY_VERIFY(QFileInfo::exists(path));
        // Masks out the owner's bits and expects nothing to remain, so the file is for its owner
        // alone. Mode 0600 passes, while 0640 leaves the group's read bit and fails.
        QCOMPARE(QFileInfo(path).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther
                                                 | QFileDevice::WriteGroup | QFileDevice::WriteOther),
                 QFileDevice::Permissions());

        // The same file again: every server is already there.
        auto *importDialog = find("importDialog");
        importDialog->setProperty("selectedFile", QUrl::fromLocalFile(path)); // what the user picks
        QVERIFY(press(find("importButton")));
        QTRY_VERIFY(importDialog->property("visible").toBool());
        QVERIFY(QMetaObject::invokeMethod(importDialog, "accept"));
        auto *alert = find("settingsAlert");
        QTRY_VERIFY(alert->property("visible").toBool());
        // The file holds the one seeded server, which the store still has, so the counts are 0
        // added and 1 duplicate.
        QCOMPARE(alert->property("message").toString(),
                 LanguageManager::shared()->format(QStringLiteral("settings.import.duplicates"), {0, 1}));
        UiHarness::save(UiHarness::grab(m_settings), QStringLiteral("settings-import-result"));
        QVERIFY(QMetaObject::invokeMethod(alert, "close"));
        // Waits until the alert is gone, or the next wait for it to be visible could be met by
        // this old message.
        QTRY_VERIFY(!alert->property("visible").toBool());

        // A corrupt file changes nothing and says why.
        const QString corrupt = m_exports.filePath(QStringLiteral("corrupt.json"));
        QFile f(corrupt);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The JSON breaks off after a key, so no parser can read it as a list.
        f.write("[{\"name\": ");
        f.close();
        const QByteArray before = store()->jsonValue(QString::fromLatin1(ServerManager::serversKey)).toString().toUtf8();
        importDialog->setProperty("selectedFile", QUrl::fromLocalFile(corrupt));
        QVERIFY(press(find("importButton")));
        QTRY_VERIFY(importDialog->property("visible").toBool());
        QVERIFY(QMetaObject::invokeMethod(importDialog, "accept"));
        QTRY_VERIFY(alert->property("visible").toBool());
        // Formatted with an empty reason, the text gives the beginning that every such message
        // shares. What follows it is the reason itself, which is not compared.
        QVERIFY(alert->property("message").toString().startsWith(
            LanguageManager::shared()->format(QStringLiteral("settings.import.error"), {QString()})));
        QVERIFY(QMetaObject::invokeMethod(alert, "close"));
        QCOMPARE(store()->jsonValue(QString::fromLatin1(ServerManager::serversKey)).toString().toUtf8(), before);
    }

    // A switch that is on fills its track with the accent colour, in both
    // themes, and off is plainly another colour: the picture, not a property.
    void switchesShowOnAndOff_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::newRow("dark") << QStringLiteral("dark");
        QTest::newRow("light") << QStringLiteral("light");
    }

    void switchesShowOnAndOff()
    {
        QFETCH(QString, theme);
        store()->setValue("appTheme", theme);
        // Earlier tests leave the window at its smallest, so the size is set again here.
        m_settings->resize(760, 1000);
        m_settings->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_settings));
        QTRY_VERIFY(view());
        auto *flick = qvariant_cast<QQuickItem *>(
            UiHarness::find<QQuickItem>(m_settings, QStringLiteral("settingsScroller"))->property("contentItem"));
        auto *toggle = UiHarness::find<QQuickItem>(m_settings, QStringLiteral("autoLoadSwitch"));
        QVERIFY(flick && toggle);
        auto *content = qvariant_cast<QQuickItem *>(flick->property("contentItem"));
        // Leaves the switch about 200 below the top of the page, away from the edges, where a
        // click surely lands on it. A switch at 900 in the content gives a contentY of 700.
        flick->setProperty("contentY", toggle->mapToItem(content, QPointF(0, 0)).y() - 200);
        QTest::qWait(150);
        auto *indicator = qvariant_cast<QQuickItem *>(toggle->property("indicator"));
        QVERIFY(indicator);
        const QColor accent(0x0A, 0x84, 0xFF);
        // Adds up the differences of the three channels, from 0 for equal colours to 765 for black
        // and white. The accent is 10, 132, 255, so a grey of 120, 120, 128 is 110 + 12 + 127 =
        // 249 away and counts as plainly another colour.
        const auto distance = [](const QColor &a, const QColor &b) {
            return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue());
        };
        // The track beside the handle: the handle sits at the end of "on".
        const auto track = [&](bool on) {
            if (toggle->property("checked").toBool() != on) {
                const QPointF at = toggle->mapToScene(QPointF(toggle->width() / 2, toggle->height() / 2));
                QTest::mouseClick(m_settings, Qt::LeftButton, {}, at.toPoint());
            }
            QTest::qWait(400);
            const QPointF at = indicator->mapToScene(QPointF(indicator->width() * (on ? 0.2 : 0.8), indicator->height() / 2));
            return QColor(UiHarness::grab(m_settings).pixel(at.toPoint()));
        };
        const bool was = toggle->property("checked").toBool();
        const QColor on = track(true);
        QVERIFY(toggle->property("checked").toBool());
        UiHarness::save(UiHarness::grab(m_settings), QStringLiteral("settings-switch-on-") + theme);
        const QColor off = track(false);
        QVERIFY(!toggle->property("checked").toBool());
        UiHarness::save(UiHarness::grab(m_settings), QStringLiteral("settings-switch-off-") + theme);
        // The switch, the scroll position and the theme are put back before the colours are
        // compared, so a wrong colour does not spoil the tests that follow.
        track(was);
        flick->setProperty("contentY", 0);
        store()->setValue("appTheme", QStringLiteral("dark"));
        QVERIFY2(distance(on, accent) < 40, qPrintable(QStringLiteral("on: %1").arg(on.name())));
        QVERIFY2(distance(off, accent) > 200, qPrintable(QStringLiteral("off: %1").arg(off.name())));
        QVERIFY2(distance(on, off) > 200, qPrintable(on.name() + QLatin1Char(' ') + off.name()));
    }

    void applyClosesAndAFreshScreenComesBack()
    {
        QVERIFY(press(find("applyButton")));
        QTRY_VERIFY(!m_settings->isVisible());
        // Applying has to leave the settings in the store as one JSON object, and not merely close
        // the window.
        QVERIFY(store()->jsonValue(QStringLiteral("appSettings")).isObject());
        m_settings->show();
        QTRY_VERIFY(view());
        QVERIFY(UiHarness::showsText(m_settings->contentItem(), QStringLiteral("General")));
        m_settings->close();
    }

    void cleanupTestCase()
    {
        // Both windows end with the app inside the harness, so the pointers are cleared first and
        // nothing here can use them afterwards.
        m_settings = nullptr;
        m_main = nullptr;
        m_ui.reset();
    }
};

QTEST_MAIN(TestSettingsScreens)
#include "tst_settings_screens.moc"
