// What the live cards read of a channel: safe addresses, initials, the
// favourite mark by key and the current programme against a fake clock.

#include "LiveFixtures.h"
#include "model/UserSource.h"
#include "sources/SourceManager.h"
#include "ui/guide/GuideTestEnv.h"
#include "ui/live/ChannelCardModel.h"
#include "ui/live/LiveCardText.h"

#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QtTest>

using namespace kalvane;
using namespace kalvane::test;

namespace {
// Checks the live cards on two levels: the livecards functions on single values, and
// ChannelCardModel through its roles, headerInfo and favourite calls. CardRig joins the model to a
// real SourceManager, a guide service and a settable clock; a test changes a channel, the guide or
// the clock and then reads the card again. Table-driven slots fetch by name the columns their
// _data slot filled. kStart is the common zero point: the programmes and the offsets tried against
// them are counted from it in seconds.
const QDateTime kStart(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);

// Each call draws a fresh id, so two channels with one name stay distinct by id. Without a stream
// id such a pair still shares one favourite key, which the favourites test relies on.
Channel makeChannel(const QString &name, const std::optional<QString> &streamId = std::nullopt,
                    const std::optional<QUrl> &logo = std::nullopt)
{
    Channel c;
    c.id = QUuid::createUuid();
    c.name = name;
    c.streamId = streamId;
    c.logoURL = logo;
    c.category = QStringLiteral("News");
    return c;
}

// Cards over a plain channel list, a real source manager for the favourite
// keys and a guide loaded from a small XMLTV document.
struct CardRig
{
    CardRig()
        : guide(kStart)
        , sources(guide.stores.settings.get(), &guide.stores.secrets, &network, &guide.clock)
    {
        // The tests address these rows by number: row 0 has a logo and a stream id, rows 1 and 2
        // differ only by id, and row 3 is the one the guide knows.
        channels << makeChannel("Sport 1", QStringLiteral("11"), QUrl("http://img.example/logos/sp1.png"))
                 << makeChannel("Twin") << makeChannel("Twin")
                 << makeChannel("News 24", QStringLiteral("24"));
        // Must equal the channel id used in loadGuide, or row 3 finds no programme. The other rows
        // get no guide id here.
        channels[3].epgId = QStringLiteral("news24");
        QStringList ids;
        for (const Channel &c : channels)
            ids << uuidText(c.id);
        // The list holds nothing but ids, while the card contents come from channels by row
        // number. Both must therefore keep the same order.
        list.setIds(ids);
        ChannelCardModel::Dependencies d;
        d.sources = &sources;
        d.epg = &guide.service;
        d.clock = &guide.clock;
        // The callback captures this and returns a pointer into channels, so the rig must stay
        // where it was built and the list must not grow while such a pointer is in use. A row past
        // the end yields null.
        cards = std::make_unique<ChannelCardModel>(
            &list, [this](int row) -> const Channel * { return row < channels.size() ? &channels[row] : nullptr; }, d);
    }

    void loadGuide()
    {
        // Two programmes back to back, 12:00 to 13:00 and 13:00 to 14:00, so that a clock at 12:30
        // has both a current and a next one.
        guide.load(xmltv({{"news24", "News 24"}},
                         {GuideEntry("news24", "Morning", kStart, kStart.addSecs(3600)),
                          GuideEntry("news24", "Noon", kStart.addSecs(3600), kStart.addSecs(7200))}));
    }

    QVariant at(int row, int role) const { return cards->data(cards->index(row, 0), role); }

    // The order of these members matters: sources takes pointers into guide and network while it
    // is constructed, and cards reads list, channels and sources. Destruction runs backwards, so
    // cards goes first.
    GuideServiceEnv guide;
    QNetworkAccessManager network;
    SourceManager sources;
    QList<Channel> channels;
    IdListModel list;
    std::unique_ptr<ChannelCardModel> cards;
};
} // namespace

class ChannelCardsTest : public QObject
{
    Q_OBJECT

private slots:
    // The tower form keeps the case of the name and the upper form raises it. The tile form takes
    // the last path part of the logo address, so "/logos/hrt1.svg?s=2" gives "HR" whatever the
    // channel is called, and falls back to "TV" without a logo.
    void initials_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("logo");
        QTest::addColumn<QString>("tower");
        QTest::addColumn<QString>("upper");
        QTest::addColumn<QString>("tile");
        QTest::newRow("mixed case") << "Sport 1" << "http://x.example/l/sport.png" << "Sp" << "SP" << "SP";
        QTest::newRow("one character") << "A" << "http://x.example/b" << "A" << "A" << "B";
        QTest::newRow("no logo") << "sport" << "" << "sp" << "SP" << "TV";
        QTest::newRow("file name from the logo, not the name") << "BBC One" << "http://x.example/logos/hrt1.svg?s=2"
                                                               << "BB" << "BB" << "HR";
    }
    void initials()
    {
        QFETCH(QString, name);
        QFETCH(QString, logo);
        QFETCH(QString, tower);
        QFETCH(QString, upper);
        QFETCH(QString, tile);
        QCOMPARE(livecards::towerInitials(name), tower);
        QCOMPARE(livecards::upperInitials(name), upper);
        // A row without a logo is passed as nullopt, the way a channel without one holds it, and
        // not as an empty QUrl.
        QCOMPARE(livecards::logoInitials(logo.isEmpty() ? std::nullopt : std::optional<QUrl>(QUrl(logo))), tile);
    }

    void addresses_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("logoAllowed");
        QTest::addColumn<bool>("previewAllowed");
        QTest::newRow("http") << "http://img.example/a.png" << true << true;
        QTest::newRow("https") << "https://img.example/a.png" << true << true;
        QTest::newRow("file") << "file:///etc/passwd" << false << false;
        QTest::newRow("data") << "data:image/png;base64,AAAA" << false << false;
        QTest::newRow("qrc") << "qrc:/qt/qml/Kalvane/icons/tv.svg" << false << false;
        // The one row where the two rules differ: a stream scheme may be previewed but is no
        // source for a logo.
        QTest::newRow("rtsp stream") << "rtsp://cam.example/live" << false << true;
        QTest::newRow("javascript") << "javascript:alert(1)" << false << false;
    }
    void addresses()
    {
        QFETCH(QString, url);
        QFETCH(bool, logoAllowed);
        QFETCH(bool, previewAllowed);
        // A refused address comes back as an empty QUrl, so being empty is the whole verdict.
        QCOMPARE(!livecards::allowedLogoUrl(QUrl(url)).isEmpty(), logoAllowed);
        QCOMPARE(!livecards::allowedPreviewUrl(QUrl(url)).isEmpty(), previewAllowed);
        QVERIFY(livecards::allowedLogoUrl(std::nullopt).isEmpty());
    }

    // Airing is more lenient than the programme's own times: it holds from 2 s before the start
    // until 1 s after the end. Progress has no such margin, so at 3601 s the card still airs while
    // progress is already back at 0.
    void airing_data()
    {
        QTest::addColumn<int>("offsetSeconds"); // from the start of a 12:00-13:00 programme
        QTest::addColumn<bool>("airing");
        QTest::addColumn<double>("progress");
        QTest::newRow("starts in 2 s") << -2 << true << 0.0;
        QTest::newRow("starts in 3 s") << -3 << false << 0.0;
        QTest::newRow("half over") << 1800 << true << 0.5;
        QTest::newRow("ended 1 s ago") << 3601 << true << 0.0;
        QTest::newRow("ended 2 s ago") << 3602 << false << 0.0;
    }
    void airing()
    {
        QFETCH(int, offsetSeconds);
        QFETCH(bool, airing);
        QFETCH(double, progress);
        EPGProgram p;
        p.start = kStart;
        p.end = kStart.addSecs(3600);
        const QDateTime now = kStart.addSecs(offsetSeconds);
        QCOMPARE(livecards::isAiring(p, now), airing);
        QCOMPARE(p.progress(now), progress);
    }

    // The fill spans the whole track when the programme ends; the glint stays on it.
    void progressOnTheTrack_data()
    {
        QTest::addColumn<double>("progress");
        QTest::addColumn<double>("track");
        QTest::addColumn<double>("fill");
        QTest::addColumn<double>("glint");
        // The expected glint is the fill less 10, held between 0 and the track less 20. Here 116 -
        // 10 = 106; at the end of the track 222 is held to 212, and a fill of 6 would give -4,
        // which is held to 0.
        QTest::newRow("half of 232") << 0.5 << 232.0 << 116.0 << 106.0;
        QTest::newRow("end of 232") << 1.0 << 232.0 << 232.0 << 212.0;
        QTest::newRow("start clamps the glint") << 0.03 << 200.0 << 6.0 << 0.0;
        QTest::newRow("over 1 clamps") << 1.5 << 100.0 << 100.0 << 80.0;
        QTest::newRow("no track") << 0.5 << 0.0 << 0.0 << 0.0;
    }
    void progressOnTheTrack()
    {
        QFETCH(double, progress);
        QFETCH(double, track);
        QFETCH(double, fill);
        QFETCH(double, glint);
        QCOMPARE(livecards::progressFillWidth(progress, track), fill);
        QCOMPARE(livecards::glintOffset(progress, track), glint);
    }

    void roles()
    {
        CardRig rig;
        // Gives row 1 an address with a refused scheme, so the empty LogoRole below stands for a
        // refusal and not for a missing logo.
        rig.channels[1].logoURL = QUrl("file:///home/me/secret.png");
        QCOMPARE(rig.at(0, ChannelCardModel::LogoRole).toUrl(), QUrl("http://img.example/logos/sp1.png"));
        QCOMPARE(rig.at(0, ChannelCardModel::InitialsRole).toString(), QStringLiteral("Sp"));
        QCOMPARE(rig.at(0, ChannelCardModel::LogoInitialsRole).toString(), QStringLiteral("SP"));
        QVERIFY(rig.at(1, ChannelCardModel::LogoRole).toUrl().isEmpty());
        QCOMPARE(rig.at(0, ChannelCardModel::CategoryTextRole).toString(), QStringLiteral("News"));
        QCOMPARE(rig.cards->roleNames().value(ChannelCardModel::FavoriteRole), QByteArray("favorite"));
        QCOMPARE(rig.cards->idAt(2), uuidText(rig.channels[2].id));
        QCOMPARE(rig.cards->rowOfId(uuidText(rig.channels[3].id)), 3);
        QCOMPARE(rig.cards->rowOfId(uuidText(QUuid::createUuid())), -1);
        QCOMPARE(rig.cards->count(), 4);
    }

    void favouritesByKey()
    {
        CardRig rig;
        // The channel's own flag does not count.
        rig.channels[0].isFavorite = true;
        QVERIFY(!rig.cards->favoriteAt(0));

        // Attached after the rig is built, so that only signals caused by the toggle are counted.
        QSignalSpy changed(rig.cards.get(), &QAbstractItemModel::dataChanged);
        rig.cards->toggleFavorite(1);
        QVERIFY(!changed.isEmpty());
        // The third signal argument lists the changed roles. Qt reads an empty list as all roles,
        // but this check wants the favourite role named.
        QVERIFY(changed.last().at(2).value<QList<int>>().contains(ChannelCardModel::FavoriteRole));
        // Two channels without a stream id and with one name share a key.
        QVERIFY(rig.cards->favoriteAt(1));
        QVERIFY(rig.cards->favoriteAt(2));
        QVERIFY(!rig.cards->favoriteAt(0));
        // Without a stream id the key ends in the channel name. It also carries the source's key,
        // so the same name under a source with another key is a different favourite.
        QCOMPARE(rig.cards->favoriteKey(rig.channels[1]),
                 QStringLiteral("fav_ch_") + rig.sources.favoritesSourceKey() + QStringLiteral("_Twin"));
        // Toggling the other twin clears the shared key, so row 1 loses its mark as well.
        rig.cards->toggleFavorite(2);
        QVERIFY(!rig.cards->favoriteAt(1));
    }

    void currentProgramme()
    {
        CardRig rig;
        QVERIFY(!rig.at(3, ChannelCardModel::HasProgramRole).toBool());
        QSignalSpy changed(rig.cards.get(), &QAbstractItemModel::dataChanged);
        rig.loadGuide();
        QVERIFY(!changed.isEmpty()); // the guide's publication refreshes the cards

        // 1800 s into a programme of 3600 s gives the progress of 0.5 expected below.
        rig.guide.clock.set(kStart.addSecs(1800));
        QVERIFY(rig.at(3, ChannelCardModel::HasProgramRole).toBool());
        QCOMPARE(rig.at(3, ChannelCardModel::ProgramTitleRole).toString(), QStringLiteral("Morning"));
        QCOMPARE(rig.at(3, ChannelCardModel::ProgressRole).toDouble(), 0.5);
        QVERIFY(rig.at(3, ChannelCardModel::AiringRole).toBool());
        QVERIFY(!rig.at(0, ChannelCardModel::HasProgramRole).toBool());

        const QVariantMap header = rig.cards->headerInfo(3);
        QCOMPARE(header.value("name").toString(), QStringLiteral("News 24"));
        // The header uses the upper form, "NE" for "News 24", where InitialsRole keeps the case of
        // the name.
        QCOMPARE(header.value("initials").toString(), QStringLiteral("NE"));
        QCOMPARE(header.value("currentTitle").toString(), QStringLiteral("Morning"));
        QCOMPARE(header.value("nextTitle").toString(), QStringLiteral("Noon"));
        QVERIFY(!header.value("nextStart").toString().isEmpty());
        // Without a current programme the key is absent, not present with an empty title. A row
        // outside the list gives an empty map.
        QVERIFY(!rig.cards->headerInfo(0).contains("currentTitle"));
        QVERIFY(rig.cards->headerInfo(99).isEmpty());
    }
};

// Only models and values are used, so an application without a GUI is enough.
QTEST_GUILESS_MAIN(ChannelCardsTest)
#include "tst_channel_cards.moc"
