// Portal replies: the payload readers, the three list conversions and the
// stream-link reply.
#include "FuzzSupport.h"
#include "providers/stalker/PortalJson.h"
#include "providers/stalker/StalkerAPI.h"

using namespace kalvane;

// Every input goes through all the readers, so one corpus serves them all.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ensureFuzzApp();
    const QByteArray body = fuzzBytes(data, size);
    const QString portal = QStringLiteral("http://portal.example/c/");
    // Left empty, so the conversions run without any known category.
    const StalkerAPI::CategoryMap categories;
    (void)portal::payloadObject(body);
    // The conversions need a payload; bodies without one still reach the object and link readers.
    if (auto items = portal::payloadData(body)) {
        (void)StalkerAPI::convertChannels(*items, portal, categories);
        (void)StalkerAPI::convertMovies(*items, portal, categories);
        (void)StalkerAPI::convertSeries(*items, portal, categories);
    }
    (void)StalkerAPI::parseLinkReply(body);
    return 0;
}
