// Each recording screen in a window of its own under Xvfb: what it shows,
// how it closes, and a screenshot of it.
#include "app/LanguageManager.h"
#include "root/AppRoot.h"
#include "playback/SharedVLCPlayer.h"
#include "recording/RecordingFiles.h"
#include "recording/RecordingManager.h"
#include "recording/ScheduledRecordingManager.h"
#include "support/UiHarness.h"
#include "ui/recording/ChannelPickerModel.h"

#include <QDir>
#include <QFile>
#include <QQuickItem>
#include <QSignalSpy>
#include <QtTest>

using namespace kalvane;
using namespace kalvane::test;

namespace {

// An item's own visible flag already takes its parents into account, but opacity does not, so the
// walk goes up to the root and stops at the first ancestor that is hidden or fully transparent. A
// parent at opacity 0 thus hides a child at opacity 1. A null item counts as not shown, so a
// negated check also passes when the lookup finds nothing.
bool shown(QQuickItem *item)
{
    if (!item)
        return false;
    for (QQuickItem *p = item; p; p = p->parentItem())
        if (!p->isVisible() || p->opacity() <= 0)
            return false;
    return true;
}

// Depth-first walk over the visual children, parents before their descendants. The root itself is
// not tested, hidden items are included, and matches are appended to whatever the list already
// holds.
void itemsNamed(QQuickItem *root, const QString &name, QList<QQuickItem *> &out)
{
    for (QQuickItem *child : root->childItems()) {
        if (child->objectName() == name)
            out << child;
        itemsNamed(child, name, out);
    }
}

// Searches the whole window from its content item. The order is that of the item tree, which need
// not be the order on screen.
QList<QQuickItem *> itemsNamed(QQuickWindow *w, const QString &name)
{
    QList<QQuickItem *> out;
    itemsNamed(w->contentItem(), name, out);
    return out;
}

// Clicks the middle of the item, mapped to scene coordinates, which are what the window's mouse
// events use. The null check returns from this helper only: the test is marked failed, but its
// slot runs on after the call.
void click(QQuickWindow *window, QQuickItem *item)
{
    QVERIFY(item);
    const QPointF p = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, p.toPoint());
}

// Builds an entry that starts a number of seconds from now; a negative number puts the start in
// the past. Start -120 with duration 7200 is under way and has 7080 seconds left, while start
// -86400 with duration 60 ended almost a day ago. The fresh id lets two entries with the same
// title stay apart.
ScheduledRecording schedule(const QString &title, qint64 startIn, ScheduledRecording::RepeatMode mode,
                            bool enabled = true, double duration = 3600)
{
    ScheduledRecording r;
    r.id = QUuid::createUuid();
    r.channelId = "C";
    r.channelName = "Channel " + title;
    // Waits for data that never comes: a recording that runs quietly.
    r.channelURL = "udp://@127.0.0.1:5999";
    r.title = title;
    r.startTime = QDateTime::currentDateTimeUtc().addSecs(startIn);
    r.duration = duration;
    r.repeatMode = mode;
    r.isEnabled = enabled;
    r.notifyBefore = 300;
    return r;
}

// Makes the snippet a child of a themed rectangle, so "parent" inside the snippet means that
// rectangle and "anchors.fill: parent" fills the window's background.
QByteArray wrap(const QByteArray &inner)
{
    return "import QtQuick\nimport QtQuick.Controls\nimport Kalvane\n"
           "Rectangle { color: Theme.dark ? \"#15171D\" : \"#FAFAFC\"\n" + inner + "\n}";
}

} // namespace

// Each test slot builds its own harness and root, so the schedules one test adds are not meant to
// be seen by the next. State is mostly read through object names and properties of the QML items,
// so renaming either in the QML breaks the lookups here.
class TestRecordingScreens : public QObject
{
    Q_OBJECT

    bool hasText(QQuickWindow *w, const QString &text) { return UiHarness::showsText(w->contentItem(), text); }
    // Looks the text up in the same language manager the interface uses, so a check follows the
    // language in use instead of fixing its wording.
    QString L(const char *key) { return LanguageManager::shared()->localized(QLatin1String(key)); }
    // An empty grab fails the test before anything is saved. As in click, the failure leaves only
    // this helper.
    void shot(QQuickWindow *w, const QString &name)
    {
        const QImage image = UiHarness::grab(w);
        QVERIFY(!image.isNull());
        UiHarness::save(image, name);
    }

private slots:
    // QtTest runs this slot before the tests, and a skip here skips them all. Only xcb without a
    // display is stopped; another platform plugin needs no DISPLAY and goes on.
    void initTestCase()
    {
        if (qgetenv("QT_QPA_PLATFORM") == "xcb" && qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("no X display (run under xvfb-run)");
    }

    void menu()
    {
        UiHarness ui;
        AppRoot *root = ui.createRoot();
        // Of these three only A counts as scheduled: B is disabled, and C ran for 60 seconds a day
        // ago. That gives the "(1)" looked for below.
        root->scheduledRecordingManager()->addRecording(schedule("A", 3600, ScheduledRecording::RepeatMode::once));
        root->scheduledRecordingManager()->addRecording(schedule("B", 3600, ScheduledRecording::RepeatMode::once, false));
        root->scheduledRecordingManager()->addRecording(schedule("C", -86400, ScheduledRecording::RepeatMode::once, true, 60));
        QQuickWindow *w = ui.show(wrap("RecordingMenuButton { objectName: \"menuButton\"; x: 20; y: 20 }"), QSize(420, 320));
        QVERIFY(w);
        QObject *button = UiHarness::find<QObject>(w, "menuButton");
        QVERIFY(button);
        // The button is a QML type with no C++ class here, so its function is called by name
        // through the meta-object.
        QMetaObject::invokeMethod(button, "openMenu");
        QTRY_VERIFY(hasText(w, L("rec.start_label")));
        QVERIFY(hasText(w, QStringLiteral("Scheduled Recordings (1)")));
        // Nothing is playing in this test, and the entry must then be hidden or absent; both
        // satisfy the check.
        QVERIFY(!shown(UiHarness::find<QQuickItem>(w, "scheduleChannelEntry")));
        shot(w, "recording-menu");

        // "View Recordings" opens the list; Escape closes it again.
        click(w, UiHarness::find<QQuickItem>(w, "recordingsEntry"));
        QTRY_VERIFY(button->property("showingRecordings").toBool());
        QTRY_VERIFY(hasText(w, L("rec.no_recordings")));
        QTest::keyClick(w, Qt::Key_Escape);
        QTRY_VERIFY(!button->property("showingRecordings").toBool());
    }

    // The menu from the keyboard: the face is a Tab stop with the ring,
    // Return opens the menu on its first entry, the arrows and Return pick;
    // the sheet it opens has the keyboard, and Escape closes the sheet and
    // gives the keyboard back to the face, ring and all.
    void menuByKeys()
    {
        UiHarness ui;
        ui.createRoot();
        QQuickWindow *w = ui.show(wrap("RecordingMenuButton { objectName: \"menuButton\"; x: 20; y: 20 }"), QSize(520, 440));
        QVERIFY(w);
        // Active focus follows the active window, so without this the Tab press and the focus
        // checks below would have nothing to act on.
        w->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QObject *button = UiHarness::find<QObject>(w, "menuButton");
        QQuickItem *face = UiHarness::find<QQuickItem>(w, "recordingFace");
        QObject *menu = UiHarness::find<QObject>(w, "recordingMenu");
        QVERIFY(button && face && menu);
        // The ring is searched inside the given item, so another control's ring cannot satisfy the
        // check.
        auto ringShown = [](QQuickItem *item) {
            QQuickItem *ring = UiHarness::findItem(item, QStringLiteral("focusRing"));
            return ring && ring->isVisible();
        };
        // Names the highlighted entry by asking the menu for the item at its current index. With
        // no entry highlighted the call yields null, and the empty string returned matches none of
        // the names compared.
        auto current = [menu] {
            QQuickItem *entry = nullptr;
            QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem *, entry),
                                      Q_ARG(int, menu->property("currentIndex").toInt()));
            return entry ? entry->objectName() : QString();
        };
        QVERIFY(face->activeFocusOnTab());
        QTest::keyClick(w, Qt::Key_Tab);
        QTRY_VERIFY(face->hasActiveFocus());
        QVERIFY(ringShown(face));

        QTest::keyClick(w, Qt::Key_Return);
        QTRY_VERIFY(menu->property("opened").toBool());
        QTRY_COMPARE(current(), QStringLiteral("toggleEntry"));
        // Steps down until the entry is reached, so entries may be added above it without changing
        // the test. The limit of six presses ends the loop if it is never reached, and the
        // comparison after it then fails.
        for (int i = 0; i < 6 && current() != QLatin1String("recordingsEntry"); ++i)
            QTest::keyClick(w, Qt::Key_Down);
        QCOMPARE(current(), QStringLiteral("recordingsEntry"));
        QTest::keyClick(w, Qt::Key_Return);
        QTRY_VERIFY(button->property("showingRecordings").toBool());
        QTRY_VERIFY(hasText(w, L("rec.no_recordings")));
        QObject *sheet = UiHarness::find<QObject>(w, "recordingsSheet");
        QVERIFY(sheet);
        // Escape is meant for the sheet, so the test first waits until the sheet reports itself
        // open.
        QTRY_VERIFY(sheet->property("opened").toBool());
        // A retrying check for "not focused" would pass at the first moment it held. The fixed
        // wait gives focus time to settle, so a face that takes it back late is caught.
        QTest::qWait(100);
        QVERIFY2(!face->hasActiveFocus(), "the sheet has the keyboard");
        QTest::keyClick(w, Qt::Key_Escape);
        QTRY_VERIFY(!button->property("showingRecordings").toBool());
        QTRY_VERIFY(face->hasActiveFocus());
        QVERIFY(ringShown(face));
        delete w;
    }

    void recordingsList()
    {
        UiHarness ui;
        AppRoot *root = ui.createRoot();
        const QString folder = root->recordingFiles()->ensureFolder();
        {
            // The empty state is checked in a window of its own, deleted before the files are
            // written, so the second view starts with the files already in the folder.
            QQuickWindow *w = ui.show(wrap("RecordingsListView { anchors.fill: parent }"), QSize(500, 400));
            QVERIFY(w);
            QVERIFY(hasText(w, L("rec.no_recordings")));
            shot(w, "recordings-list-empty");
            delete w;
        }
        const QDateTime t = QDateTime::currentDateTime();
        const QStringList names = {"News_One_2026-05-08_20-00-00", "Film_2026-05-07_21-15-00", "Match_2026-05-06_18-00-00"};
        for (int i = 0; i < names.size(); ++i) {
            QFile f(folder + "/" + names[i] + ".ts");
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Sizes differ by row: 1,200,000, 2,400,000 and 3,600,000 bytes.
            f.write(QByteArray((i + 1) * 1'200'000, 'x'));
            // The data must reach the file before its time is set. Bytes still in the buffer would
            // be written on close and move the modification time back to now.
            f.flush();
            // Gives the files falling ages: the first is from now, the second a day old, the third
            // two days old. The file has to be open for this call.
            f.setFileTime(t.addDays(-i), QFileDevice::FileModificationTime);
        }
        QQuickWindow *w = ui.show(wrap("RecordingsListView { anchors.fill: parent }"), QSize(500, 400));
        QVERIFY(w);
        QTRY_VERIFY(hasText(w, names[0]));
        // Row buttons show only under the pointer.
        const QList<QQuickItem *> buttons = itemsNamed(w, "rowButtons");
        // The search ignores visibility, so all three button groups are found although none is
        // showing yet.
        QCOMPARE(buttons.size(), 3);
        for (QQuickItem *b : buttons)
            QVERIFY(!b->isVisible());
        // The row is taken to be two levels above its buttons; another wrapper in the QML row
        // would make this point at the wrong item.
        QQuickItem *firstRow = buttons[0]->parentItem()->parentItem();
        QTest::mouseMove(w, firstRow->mapToScene(QPointF(40, firstRow->height() / 2)).toPoint());
        // The lookup is repeated at each retry, so the check works on the rows as they are at that
        // moment. Either of the first two groups will do.
        QTRY_VERIFY(itemsNamed(w, "rowButtons")[0]->isVisible() || itemsNamed(w, "rowButtons")[1]->isVisible());
        shot(w, "recordings-list");
        delete w;
    }

    void scheduledList()
    {
        UiHarness ui;
        AppRoot *root = ui.createRoot();
        {
            QQuickWindow *w = ui.show(wrap("ScheduledRecordingsListView { anchors.fill: parent }"), QSize(560, 460));
            QVERIFY(w);
            QVERIFY(hasText(w, L("sched.empty_title")));
            shot(w, "scheduled-list-empty");
            delete w;
        }
        ScheduledRecordingManager *m = root->scheduledRecordingManager();
        // The entries cover different states: one 90 minutes ahead, one 26 hours ahead, one
        // disabled, and one that began two minutes ago and lasts two hours.
        m->addRecording(schedule("Evening news", 5400, ScheduledRecording::RepeatMode::weekdays));
        m->addRecording(schedule("Late film", 26 * 3600, ScheduledRecording::RepeatMode::once));
        m->addRecording(schedule("Old show", 3 * 86400, ScheduledRecording::RepeatMode::weekly, false));
        const ScheduledRecording running = schedule("Live match", -120, ScheduledRecording::RepeatMode::daily, true, 7200);
        m->addRecording(running);
        // Checked without a wait: adding an entry whose time span includes the present has to
        // start its recording before addRecording returns.
        QVERIFY(m->isActive(running.id));
        QQuickWindow *w = ui.show(wrap("ScheduledRecordingsListView { anchors.fill: parent; forceHover: true }"),
                                  QSize(560, 460));
        QVERIFY(w);
        QTRY_VERIFY(hasText(w, QStringLiteral("Evening news")));
        QVERIFY(hasText(w, QStringLiteral("REC")));
        QVERIFY(hasText(w, QStringLiteral("1 recording")));
        QVERIFY(hasText(w, L("sched.recording_bg")));
        QVERIFY(shown(UiHarness::find<QQuickItem>(w, "activeBar")));
        shot(w, "scheduled-list");

        // The add button opens the form; Escape closes it.
        click(w, UiHarness::find<QQuickItem>(w, "addButton"));
        QTRY_VERIFY(hasText(w, L("sched.schedule_recording")));
        QObject *form = UiHarness::find<QObject>(w, "formSheet");
        // Waits for the sheet to be visible before Escape is sent, since the key would otherwise
        // go to the list.
        QTRY_VERIFY(form->property("visible").toBool());
        QTest::keyClick(w, Qt::Key_Escape);
        QTRY_VERIFY(!form->property("visible").toBool());
        m->stopRecording(running.id);
        delete w;
    }

    // Over a white picture the badge still reads: it stands on a dark
    // backing, and its red time shows against it.
    void badgeOverABrightPicture()
    {
        UiHarness ui;
        AppRoot *root = ui.createRoot();
        ScheduledRecordingManager *m = root->scheduledRecordingManager();
        const ScheduledRecording running = schedule("Match", -60, ScheduledRecording::RepeatMode::once, true, 7200);
        m->addRecording(running);
        QVERIFY(m->isActive(running.id));
        // Written without wrap, because the test needs a pure white background rather than the
        // themed one.
        QQuickWindow *w = ui.show("import QtQuick\nimport Kalvane\n"
                                  "Rectangle { color: \"white\"\n"
                                  "  RecordingBadge { objectName: \"badge\"; anchors.centerIn: parent } }",
                                  QSize(240, 120));
        QVERIFY(w);
        auto *badge = UiHarness::find<QQuickItem>(w, "recordingBadge");
        auto *time = UiHarness::find<QQuickItem>(w, "recordingTime");
        QTRY_VERIFY(shown(badge));
        QTRY_VERIFY(time->property("text").toString().startsWith(QLatin1String("REC")));
        // The text property can change before the new text is drawn, so some time is left for
        // rendering before the picture is taken.
        QTest::qWait(200);
        const QImage image = UiHarness::grab(w);
        UiHarness::save(image, "recording-badge-over-white");
        // Items are measured in logical units and the image in device pixels. A 480 pixel wide
        // image of this 240 wide window gives a factor of 2.
        const qreal dpr = image.width() / qreal(w->width());
        // Reads the image colour under a point given in the item's own coordinates, by way of the
        // scene and then the pixel scale.
        auto at = [&](QQuickItem *item, qreal x, qreal y) {
            const QPointF p = item->mapToScene(QPointF(x, y));
            return image.pixelColor(int(p.x() * dpr), int(p.y() * dpr));
        };
        // Between the badge's edge and its dot: the backing alone.
        const QColor backing = at(badge, 4, badge->height() / 2);
        // Lightness runs from 0 to 255 and white is 255, so a missing or thin backing over the
        // white picture fails here.
        QVERIFY2(backing.lightness() < 70, qPrintable(backing.name()));
        // The reddest pixel of the time text stands out against it.
        int reddest = 0;
        // Samples one point per logical unit over the text's box and keeps the largest excess of
        // red over green. White, grey and black all give 0 and pure red gives 255, so neither the
        // backing nor the picture can pass for red text.
        for (int y = 0; y < int(time->height()); ++y)
            for (int x = 0; x < int(time->width()); ++x) {
                const QColor c = at(time, x, y);
                reddest = qMax(reddest, c.red() - c.green());
            }
        QVERIFY2(reddest > 120, qPrintable(QString::number(reddest)));
        // The running session is ended while the manager and the window still exist.
        m->stopRecording(running.id);
        delete w;
    }

    void scheduleForm()
    {
        UiHarness ui;
        AppRoot *root = ui.createRoot();
        ScheduledRecordingManager *m = root->scheduledRecordingManager();
        const ScheduledRecording other = schedule("Film", 7200, ScheduledRecording::RepeatMode::once);
        m->addRecording(other);
        ScheduledRecording edited = schedule("Documentary", 6000, ScheduledRecording::RepeatMode::daily);
        // Film runs from 7200 to 10800 seconds from now. With 3000 seconds this entry runs from
        // 6000 to 9000, so they share 1800 seconds and the overlap warning appears. The same 3000
        // seconds are the 50 minutes compared below.
        edited.duration = 3000;
        m->addRecording(edited);
        const QByteArray qml = "ScheduleRecordingForm { objectName: \"form\"; anchors.fill: parent; recordingId: \""
            + ScheduledRecording::idText(edited.id).toLatin1() + "\" }";
        QQuickWindow *w = ui.show(wrap(qml), QSize(450, 560));
        QVERIFY(w);
        QTRY_VERIFY(hasText(w, L("sched.edit_recording")));
        QVERIFY(hasText(w, "Overlaps \"Film\" on Channel Film"));
        // The form's model is reached through its property, so the stored minutes and the text in
        // the box are checked separately.
        QObject *editModel = UiHarness::find<QObject>(w, "form")->property("model").value<QObject *>();
        QCOMPARE(editModel->property("durationMinutes").toInt(), 50);
        QCOMPARE(UiHarness::find<QObject>(w, "minutesBox")->property("displayText").toString(), QStringLiteral("50m"));
        shot(w, "schedule-form-edit");

        click(w, UiHarness::find<QQuickItem>(w, "dateButton"));
        QTRY_VERIFY(shown(UiHarness::find<QQuickItem>(w, "monthGrid")));
        shot(w, "schedule-form-date-picker");
        QTest::keyClick(w, Qt::Key_Escape);
        delete w;

        // Adding: Save stays disabled until a title and an address are there.
        w = ui.show(wrap("ScheduleRecordingForm { objectName: \"form\"; anchors.fill: parent }"), QSize(450, 560));
        QVERIFY(w);
        QQuickItem *save = UiHarness::find<QQuickItem>(w, "saveButton");
        QVERIFY(!save->isEnabled());
        QObject *model = UiHarness::find<QObject>(w, "form")->property("model").value<QObject *>();
        model->setProperty("title", "Typed");
        // Any address is enough to enable Save; the scheme is judged only when Save is pressed. An
        // ftp address therefore gets past the button and brings up the refusal.
        model->setProperty("channelURL", "ftp://h/x");
        QTRY_VERIFY(save->isEnabled());
        click(w, save);
        QTRY_VERIFY(hasText(w, L("sched.url_scheme")));
        shot(w, "schedule-form-refused");
        // The spy is made after the refused save, so the single signal counted comes from Escape.
        // The string form of the signal is needed because it is declared in QML.
        QSignalSpy closed(UiHarness::find<QObject>(w, "form"), SIGNAL(closeRequested()));
        QTest::keyClick(w, Qt::Key_Escape);
        QCOMPARE(closed.size(), 1);
        delete w;
    }

    void channelPicker()
    {
        UiHarness ui;
        ui.createRoot();
        QQuickWindow *w = ui.show(wrap("ChannelPickerView { objectName: \"picker\"; anchors.fill: parent; "
                                       "selectedChannelName: \"World NEWS\" }"),
                                  QSize(400, 500));
        QVERIFY(w);
        // The cast gives null if the property holds another type, which the next check turns into
        // a clear failure.
        auto *model = qobject_cast<ChannelPickerModel *>(
            UiHarness::find<QObject>(w, "picker")->property("model").value<QObject *>());
        QVERIFY(model);
        QList<Channel> channels;
        for (const char *n : {"News One", "World NEWS", "Sports 1", "Film Classics", "Kids Zone"}) {
            Channel c;
            c.id = QUuid::createUuid();
            c.name = QString::fromLatin1(n);
            c.streamURL = QUrl("http://127.0.0.1:9/live.ts");
            channels << c;
        }
        // The channels go straight into the model, so no playlist has to be loaded.
        model->setChannels(channels);
        QTRY_VERIFY(hasText(w, "Kids Zone"));
        shot(w, "channel-picker");
        click(w, UiHarness::find<QQuickItem>(w, "searchField"));
        for (char c : QByteArray("news"))
            QTest::keyClick(w, c);
        // "news" is found in "News One" and "World NEWS", so the match ignores case and position.
        QTRY_COMPARE(model->count(), 2);
        QTRY_VERIFY(!hasText(w, "Kids Zone"));
        shot(w, "channel-picker-search");
        QSignalSpy chosen(UiHarness::find<QObject>(w, "picker"), SIGNAL(chosen(QString,QString,QString)));
        // The row is chosen on the model, and the view has to pass the choice on as its own
        // signal.
        model->select(0);
        QCOMPARE(chosen.size(), 1);
        delete w;
    }

    void quickSchedule()
    {
        UiHarness ui;
        AppRoot *root = ui.createRoot();
        const QDateTime start = QDateTime::currentDateTime().addDays(1);
        // The start is handed to QML as milliseconds since the epoch, which name the same instant
        // in any time zone.
        const QByteArray qml = "QuickScheduleSheet { objectName: \"quick\"; width: 350; height: 420; "
                               "channelName: \"News One\"; channelURL: \"http://127.0.0.1:9/live.ts\"; "
                               "programTitle: \"Evening Film\"; hasSuggestedStart: true; "
                               "suggestedStart: new Date(" + QByteArray::number(start.toMSecsSinceEpoch()) + "); "
                               "suggestedDuration: 5400 }";
        QQuickWindow *w = ui.show(wrap(qml), QSize(350, 420));
        QVERIFY(w);
        QTRY_VERIFY(hasText(w, "Evening Film"));
        // 5400 seconds are 90 minutes, so the box must show the label for that length.
        QCOMPARE(UiHarness::find<QObject>(w, "lengthBox")->property("displayText").toString(), L("sched.dur_90"));
        shot(w, "quick-schedule");
        QSignalSpy closed(UiHarness::find<QObject>(w, "quick"), SIGNAL(closeRequested()));
        click(w, UiHarness::find<QQuickItem>(w, "scheduleButton"));
        QTRY_COMPARE(closed.size(), 1);
        // The list is read only after the sheet has asked to close, by which time the entry must
        // have been added.
        const auto list = root->scheduledRecordingManager()->scheduledRecordings();
        QCOMPARE(list.size(), 1);
        QCOMPARE(list[0].title, QStringLiteral("Evening Film"));
        QCOMPARE(list[0].duration, 5400.0);
        delete w;
    }

    // The quick-schedule sheet's start day from the keyboard: Tab goes from
    // the name to the date button (ringed), Return opens the month on the
    // day set, the arrows move a ring a day or a week, Return picks it and
    // the keyboard is back on the date button.
    void quickScheduleDayByKeys()
    {
        UiHarness ui;
        ui.createRoot();
        // A fixed date keeps the arithmetic steady: 12 plus 1 plus 7 is 20, still in March, so the
        // grid never has to change month.
        const QDate day(2031, 3, 12);
        const QDateTime start(day, QTime(20, 15));
        const QByteArray qml = "QuickScheduleSheet { objectName: \"quick\"; width: 350; height: 420; "
                               "channelName: \"News One\"; channelURL: \"http://127.0.0.1:9/live.ts\"; "
                               "hasSuggestedStart: true; suggestedStart: new Date("
                               + QByteArray::number(start.toMSecsSinceEpoch()) + ") }";
        QQuickWindow *w = ui.show(wrap(qml), QSize(350, 460));
        QVERIFY(w);
        w->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(w));
        auto ringShown = [](QQuickItem *item) {
            QQuickItem *ring = item ? UiHarness::findItem(item, QStringLiteral("focusRing")) : nullptr;
            return ring && ring->isVisible();
        };
        QQuickItem *name = UiHarness::find<QQuickItem>(w, "nameField");
        QQuickItem *dateButton = UiHarness::find<QQuickItem>(w, "dateButton");
        QVERIFY(name && dateButton);
        // Focus is put on the name field first so that a single Tab has a known starting point.
        name->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(w, Qt::Key_Tab);
        QTRY_VERIFY(dateButton->hasActiveFocus());
        QVERIFY(ringShown(dateButton));
        QTest::keyClick(w, Qt::Key_Return);
        QQuickItem *grid = nullptr;
        // The grid may not exist until the month opens, so it is looked up again at each retry and
        // kept once it is found and shown.
        QTRY_VERIFY((grid = UiHarness::find<QQuickItem>(w, "monthGrid")) && shown(grid));
        // Right a day, Down a week: the 20th.
        QTest::keyClick(w, Qt::Key_Right);
        QTest::keyClick(w, Qt::Key_Down);
        // Counts visible rings within the grid only, so the date button's own ring does not
        // matter. Exactly one day may carry the ring after the two moves.
        int ringed = 0;
        QList<QQuickItem *> rings;
        itemsNamed(grid, QStringLiteral("focusRing"), rings);
        for (QQuickItem *ring : rings)
            ringed += ring->isVisible() ? 1 : 0;
        QCOMPARE(ringed, 1);
        QTest::keyClick(w, Qt::Key_Return);
        QTRY_VERIFY(!shown(grid));
        auto *sheet = UiHarness::find<QObject>(w, "quick");
        auto *model = sheet->property("model").value<QObject *>();
        QVERIFY(model);
        QTRY_COMPARE(model->property("startDate").toDateTime().date(), QDate(2031, 3, 20));
        // Picking a day must change the date alone; the hour stays at 20 from the suggested 20:15.
        QCOMPARE(model->property("startDate").toDateTime().time().hour(), 20);
        QTRY_VERIFY(dateButton->hasActiveFocus());
        QVERIFY(ringShown(dateButton));
        delete w;
    }

    void settingsSection()
    {
        UiHarness ui;
        AppRoot *root = ui.createRoot();
        ScheduledRecordingManager *m = root->scheduledRecordingManager();
        m->addRecording(schedule("Evening news", 5400, ScheduledRecording::RepeatMode::daily));
        const ScheduledRecording running = schedule("Live match", -60, ScheduledRecording::RepeatMode::once, true, 7200);
        m->addRecording(running);
        QQuickWindow *w = ui.show(wrap("ScheduledRecordingSettingsSection { objectName: \"section\"; "
                                       "x: 16; y: 16; width: parent.width - 32 }"),
                                  QSize(520, 340));
        QVERIFY(w);
        QTRY_VERIFY(hasText(w, L("recording.instant.idle")));
        // Either count is accepted, so the check does not depend on whether the running entry is
        // counted as upcoming.
        QVERIFY(hasText(w, "2 upcoming") || hasText(w, "1 upcoming"));
        QVERIFY(hasText(w, "Live match"));
        // The folder row shows the real folder.
        const QString folder = root->recordingFiles()->folder();
        bool folderShown = false;
        QList<QQuickItem *> all;
        // A null name matches the items that were never given an object name, which collects the
        // plain text items. Those without a text property yield an empty string and do not match.
        itemsNamed(w->contentItem(), QString(), all);
        for (QQuickItem *i : all)
            if (i->property("text").toString().endsWith(QStringLiteral("IPTV Recordings")))
                folderShown = true;
        QVERIFY(folderShown);
        QVERIFY(folder.endsWith("IPTV Recordings"));
        shot(w, "recording-settings-section");
        m->stopRecording(running.id);
        // Stopping the only running recording must also take the list of sessions off the screen.
        QTRY_VERIFY(!shown(UiHarness::find<QQuickItem>(w, "activeSessions")));
        delete w;
    }

    // A recording that cannot start says why in the interface language,
    // down to the file layer's own words.
    void recordingErrorInEachLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("expected");
        const QString folder = QStringLiteral("/dev/null/IPTV Recordings");
        // The expected text is two sentences joined: the general failure, then the file layer's
        // reason with the path, so an untranslated half would show up.
        QTest::newRow("en") << "en"
                            << "The recording file could not be created. The recordings folder could not be created: "
                                   + folder;
        QTest::newRow("hr") << "hr"
                            << QString::fromUtf8("Datoteka snimke nije mogla biti stvorena. Mapa za snimke ne može se "
                                                 "stvoriti: ") + folder;
    }
    void recordingErrorInEachLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, expected);
        SharedVLCPlayer::Options options;
        // VLC's dummy audio output lets the player work on a machine without a sound device.
        options.extraArguments = {QStringLiteral("--aout=adummy")};
        SharedVLCPlayer player(options);
        if (!player.player())
            QSKIP("libVLC is not available");
        SharedVLCPlayer::setShared(&player);
        // The player is a local, so the shared pointer must be cleared on every way out, a failed
        // check included. Locals go in reverse order: the harness first, then this guard, then the
        // player, so the root never outlives the player it uses.
        auto unshare = qScopeGuard([] { SharedVLCPlayer::setShared(nullptr); });
        UiHarness ui;
        // The language and the folder are both set before createRoot, so the root starts with
        // them.
        ui.stores().settings->setValue("appLanguage", language);
        // A folder that cannot be made: below a device file.
        ui.configureRoot = [](AppRoot::Options &o) { o.recordingsFolder = QStringLiteral("/dev/null/IPTV Recordings"); };
        AppRoot *root = ui.createRoot();
        QVERIFY(player.play(QUrl(QStringLiteral("http://127.0.0.1:9/live.ts")), true, 0));
        // Nothing has to answer at this address; the test only needs the player to have a media
        // URL before recording is asked for.
        QTRY_VERIFY(!player.mediaURL().isEmpty());
        QQuickWindow *w = ui.show(wrap("RecordingBadge { objectName: \"badge\"; x: 16; y: 16; width: 380 }"),
                                  QSize(420, 120));
        QVERIFY(w);
        root->recordingManager()->startRecording(QStringLiteral("News"));
        // Compared without a wait, so startRecording has to set the error before it returns. The
        // badge's text may follow later and is waited for.
        QCOMPARE(root->recordingManager()->recordingErrorText(), expected);
        auto *text = UiHarness::find<QQuickItem>(w, "recordingErrorText");
        QTRY_VERIFY(shown(text));
        QCOMPARE(text->property("text").toString(), expected);
        // The language in the name keeps the two rows from overwriting each other's picture.
        shot(w, "recording-error-" + language);
        player.stop();
        delete w;
    }
};

// Supplies main with a GUI application. The moc output is included after it because the Q_OBJECT
// class is declared in this source file rather than in a header.
QTEST_MAIN(TestRecordingScreens)
#include "tst_recording_screens.moc"
