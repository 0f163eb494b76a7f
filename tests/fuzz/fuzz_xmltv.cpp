// Guides: whole documents through the streaming reader.
#include "FuzzSupport.h"
#include "providers/xmltv/XMLTVParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ensureFuzzApp();
    kalvane::XMLTVParser parser;
    (void)parser.parse(fuzzBytes(data, size));
    return 0;
}
