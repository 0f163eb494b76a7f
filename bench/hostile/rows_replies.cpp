// Replies of a broken or hostile server: endless, huge, too many items, dripping.
#include "hostile/HostileRows.h"
#include "hostile/HostileSupport.h"

#include "common/ServerThread.h"

using namespace kalvane;
using namespace kalvane::bench;
using namespace kalvane::bench::hostile;
using kalvane::test::FixtureServer;
using kalvane::test::RecordedRequest;
using kalvane::test::Reply;

namespace {

const QByteArray kTinyItem = R"({"stream_id":1,"name":"a"})";
const QByteArray kItem = R"({"num":1,"name":"Channel One HD","stream_type":"live","stream_id":1001,)"
                         R"("stream_icon":"http://logos.example/one.png","epg_channel_id":"one.hr",)"
                         R"("added":"1700000000","category_id":"12","tv_archive":0,"tv_archive_days":0})";

// An Xtream panel whose live-stream list is `live`; every other answer is an empty list.
Outcome xtreamLoad(const std::function<Reply()> &live, int timeoutMs)
{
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
                               r.producedLength = qint64(2) << 30;
                               return r;
                           },
                           25000);
                   }}};

} // namespace
