#include "root/StartupWork.h"

#include <QtTest>

using namespace kalvane;

class TestStartupWork : public QObject
{
    Q_OBJECT
private slots:
    void frameAfterChange_data();
    void frameAfterChange();
};

// Events in the order a threaded window sees them: 'a' the change (main
// thread), 's' a frame synchronised, 'w' a frame swapped. `told` is the
// number of the swap (from 1) that reports the first frame after the
// change, 0 for none.
void TestStartupWork::frameAfterChange_data()
{
    QTest::addColumn<QString>("events");
    QTest::addColumn<int>("told");
    QTest::newRow("changed before the first frame") << "asw" << 1;
    QTest::newRow("changed between frames") << "swaswsw" << 2;
    // The render thread still swaps a frame synchronised before the change.
    QTest::newRow("changed while a frame is drawn") << "saw" << 0;
    QTest::newRow("changed while a frame is drawn, then the next") << "sawsw" << 2;
    QTest::newRow("told once") << "aswswsw" << 1;
    QTest::newRow("never changed") << "swswsw" << 0;
}

void TestStartupWork::frameAfterChange()
{
    QFETCH(QString, events);
    QFETCH(int, told);
    FrameAfterChange gate;
    int swaps = 0;
    QList<int> tells;
    for (QChar e : events) {
        if (e == QLatin1Char('a'))
            gate.arm();
        else if (e == QLatin1Char('s'))
            gate.synchronized();
        else if (++swaps; gate.swapped())
            tells << swaps;
    }
    QCOMPARE(tells, told ? QList<int>{told} : QList<int>{});
}

QTEST_GUILESS_MAIN(TestStartupWork)
#include "tst_startup_work.moc"
