// Replies of a broken or hostile server: endless, huge, too many items, dripping.
#include "hostile/HostileRows.h"
#include "hostile/HostileSupport.h"

#include "common/ServerThread.h"
#include "providers/http/InputLimits.h"
#include "support/FakePortal.h"

using namespace kalvane;
using namespace kalvane::bench;
using namespace kalvane::bench::hostile;
using kalvane::test::FakePortal;
using kalvane::test::FixtureServer;
using kalvane::test::RecordedRequest;
using kalvane::test::Reply;

namespace {

// Loads sources from servers whose replies are too long, too many or too slow, and checks what is
// left afterwards. The panel rows go through xtreamLoad(), which wants the whole list refused, and
// the portal rows through portalLoad(), which wants the first page kept along with an error. One
// row sits just under the item limit and must load completely, so that a limit set too low shows
// up as well. Long bodies are produced in pieces by offset, because the servers share the process
// whose peak memory is measured.
const QByteArray kTinyItem = R"({"stream_id":1,"name":"a"})";
// With its comma an item takes 218 bytes, so the 4096 items of one piece come to 892,928 bytes.
const QByteArray kItem = R"({"num":1,"name":"Channel One HD","stream_type":"live","stream_id":1001,)"
                         R"("stream_icon":"http://logos.example/one.png","epg_channel_id":"one.hr",)"
                         R"("added":"1700000000","category_id":"12","tv_archive":0,"tv_archive_days":0})";

// An Xtream panel whose live-stream list is `live`; every other answer is an empty list.
Outcome xtreamLoad(const std::function<Reply()> &live, int timeoutMs)
{
    // Declared before the load, so the server is still there when the loader is torn down. The
    // reply function is copied into both handlers and does not depend on the caller's copy.
    ServerThread server;
    server.configure([live](FixtureServer &s) {
        s.route(QStringLiteral("/player_api.php"), [live](const RecordedRequest &r) {
            if (r.queryValue(QStringLiteral("action")) == QLatin1String("get_live_streams"))
                return live();
            return Reply::json("[]");
        });
    });
    SourceLoad load;
    const bool ended = load.load(SourceType::xtream(QStringLiteral("u"), QStringLiteral("p"), server.baseUrl()),
                                 timeoutMs);
    const QString summary = load.summary();
    if (!ended)
        return {false, QStringLiteral("load still running: ") + summary};
    // The list is refused with a message; nothing half-read is shown.
    return {load.sources().channels().isEmpty() && !load.sources().loadError().isEmpty(), summary};
}

const AddRow endless{{QStringLiteral("xtream-endless"), QStringLiteral("Xtream live list that never ends"), 30, 1300,
                      [] {
                          return xtreamLoad(
                              [] {
                                  // The opening bracket comes with offset 0 and a closing one
                                  // never follows, so the list is incomplete at every point and
                                  // the load can end only by a limit.
                                  Reply r;
                                  r.produce = [](qint64 offset) { return repeatedItems(offset, kItem); };
                                  return r;
                              },
                              25000);
                      }}};

const AddRow huge{{QStringLiteral("xtream-2gb"), QStringLiteral("Xtream live list of 2 GB (announced)"), 30, 1300,
                   [] {
                       return xtreamLoad(
                           [] {
                               Reply r;
                               r.produce = [](qint64 offset) { return repeatedItems(offset, kItem); };
                               // The shift is done in 64 bits, as 2 << 30 does not fit an int. The
                               // announced 2048 MiB lie well above the row's 1300 MiB, so keeping
                               // the whole body would break the bound.
                               r.producedLength = qint64(2) << 30;
                               return r;
                           },
                           25000);
                   }}};

// A list of `count` items of a few bytes each.
Reply tinyItems(qint64 count)
{
    // One byte for the opening bracket, then 27 for each item with its comma; the closing bracket
    // takes the place of the last comma. Two items give 1 + 2 * 27 = 55 bytes.
    const qint64 length = 1 + count * (kTinyItem.size() + 1);
    Reply r;
    r.produce = [length](qint64 offset) {
        QByteArray piece = repeatedItems(offset, kTinyItem);
        // In the piece that reaches the end, the last comma becomes the closing bracket: for two
        // items that is index 54 of the first piece. Whatever the piece holds behind it lies past
        // the announced length.
        if (offset + piece.size() >= length)
            piece[qsizetype(length - offset - 1)] = ']';
        return piece;
    };
    r.producedLength = length;
    return r;
}

// Ten million items: about 280 MB, under the reply cap, past the item cap.
const AddRow manyItems{{QStringLiteral("xtream-10m-items"), QStringLiteral("Xtream live list of 10 million tiny items"),
                        30, 1000, [] { return xtreamLoad([] { return tinyItems(10000000); }, 25000); }}};

// Just under the item cap: every item is kept, in memory in proportion
// (about 430 MiB: the list once, its one group sharing it).
const AddRow capItems{{QStringLiteral("xtream-cap-items"), QStringLiteral("Xtream live list of 999,999 tiny items"), 30,
                       640, [] {
                           // Set up by hand because xtreamLoad() counts a refusal as success, and
                           // here a refusal is the failure.
                           ServerThread server;
                           server.configure([](FixtureServer &s) {
                               s.route(QStringLiteral("/player_api.php"), [](const RecordedRequest &r) {
                                   if (r.queryValue(QStringLiteral("action")) == QLatin1String("get_live_streams"))
                                       return tinyItems(999999);
                                   return Reply::json("[]");
                               });
                           });
                           SourceLoad load;
                           const bool ended = load.load(
                               SourceType::xtream(QStringLiteral("u"), QStringLiteral("p"), server.baseUrl()), 25000);
                           // The count has to match exactly and the error has to be empty: a list
                           // cut short or a load that ends with a warning fails the row.
                           return Outcome{ended && load.sources().channels().size() == 999999
                                              && load.sources().loadError().isEmpty(),
                                          load.summary()};
                       }}};

// A portal whose second channel page drips in a few bytes a second: the
// load ends at the whole-request limit (lowered here to 3 s from its
// default) and keeps the first page.
Outcome portalLoad(const std::function<Reply(const RecordedRequest &, const FakePortal &)> &page2, int timeoutMs)
{
    FakePortal portal;
    if (!portal.listen())
        return {false, QStringLiteral("no portal")};
    // The 250 channels need more than the first page of 100, so the loader has to ask for page 2,
    // the one that misbehaves.
    portal.setCatalogue(QStringLiteral("itv"), FakePortal::generateChannels(250));
    const FakePortal *p = &portal;
    // This handler answers for all pages of the list, so those other than 2 are passed on to the
    // portal's ordinary reply. The portal is captured by pointer and stays alive until the load is
    // over.
    portal.on(QStringLiteral("itv"), QStringLiteral("get_ordered_list"), [p, page2](const RecordedRequest &r) {
        if (r.queryValue(QStringLiteral("p")) == QLatin1String("2"))
            return page2(r, *p);
        return p->catalogueReply(r);
    });
    SourceLoad load;
    const bool ended =
        load.load(SourceType::stalker(QStringLiteral("00:1A:79:00:00:01"), portal.url()), timeoutMs);
    const QString summary = load.summary();
    if (!ended)
        return {false, QStringLiteral("load still running: ") + summary};
    // Exactly 100 channels means that page 1 was kept and nothing of page 2 was added; the error
    // shows that the list was not taken for complete.
    return {load.sources().channels().size() == 100 && !load.sources().loadError().isEmpty(), summary};
}

const AddRow portalDrip{{QStringLiteral("portal-drip"),
                         QStringLiteral("portal page dripping 20 bytes/s (request limit lowered to 3 s)"), 30, 300, [] {
                             // The current limits are copied and one is changed, so the rest keep
                             // their values. This comes before the load starts, and as the row has
                             // a process of its own, the other rows don't see it.
                             InputLimits limits = inputLimits();
                             limits.portalTotalMs = 3000;
                             setInputLimits(limits);
                             return portalLoad(
                                 [](const RecordedRequest &r, const FakePortal &p) {
                                     // The content is the ordinary page and just its speed is
                                     // changed. At 20 bytes a second about 60 bytes arrive within
                                     // the 3 s limit, far from a full page.
                                     Reply reply = p.catalogueReply(r);
                                     reply.bytesPerSecond = 20;
                                     return reply;
                                 },
                                 25000);
                         }}};

const AddRow portalEndless{{QStringLiteral("portal-endless"), QStringLiteral("portal page that never ends"), 30, 1300,
                            [] {
                                return portalLoad(
                                    [](const RecordedRequest &, const FakePortal &) {
                                        Reply reply;
                                        reply.produce = [](qint64 offset) {
                                            QByteArray piece = offset == 0 ? QByteArray(R"({"js":{"data":[)") : QByteArray();
                                            // The portal's envelope already opens the array, so
                                            // repeatedItems() is given offset 1: any value but 0
                                            // keeps it from adding a bracket of its own.
                                            return piece + repeatedItems(1, kItem);
                                        };
                                        return reply;
                                    },
                                    25000);
                            }}};

} // namespace
