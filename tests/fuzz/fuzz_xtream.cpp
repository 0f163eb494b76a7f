// Xtream replies: every decoder reads the same body; the first byte picks
// none of them so one corpus serves all.
#include "FuzzSupport.h"
#include "providers/xtream/XtreamAccountInfo.h"
#include "providers/xtream/XtreamResponses.h"

using namespace kalvane;
using namespace kalvane::xtream;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ensureFuzzApp();
    const QByteArray body = fuzzBytes(data, size);
    auto attempt = [](auto &&decode) {
        try {
            decode();
        } catch (const std::exception &) {
            // a reply we refuse: what matters is that it is refused cleanly
        }
    };
    attempt([&] { (void)decodeAuthResponse(body); });
    attempt([&] { (void)decodeCategories(body); });
    attempt([&] { (void)decodeStreams(body); });
    attempt([&] { (void)decodeVodItems(body); });
    attempt([&] { (void)decodeSeriesList(body); });
    attempt([&] { (void)decodeSeriesInfo(body); });
    attempt([&] { (void)decodeVodInfo(body); });
    return 0;
}
