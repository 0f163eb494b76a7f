// Server records as an import file or a damaged stored list holds them.
#include "FuzzSupport.h"
#include "sources/Server.h"

#include <QJsonArray>
#include <QJsonDocument>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ensureFuzzApp();
    const QJsonDocument doc = QJsonDocument::fromJson(fuzzBytes(data, size));
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    QList<kalvane::Server> servers;
    for (const QJsonValue &v : doc.array()) {
        if (auto s = kalvane::Server::tryFromJson(v.toObject(), now))
            servers.append(*s);
    }
    (void)kalvane::serversToJson(servers, true);
    return 0;
}
