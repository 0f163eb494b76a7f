#pragma once

#include "GuideTestEnv.h"
#include "model/UserSource.h"
#include "sources/SourceManager.h"
#include "support/UiHarness.h"
#include "ui/guide/EPGScreenModel.h"
#include "ui/guide/EPGTimelineViewModel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace kalvane::test {

// A loopback Xtream provider: live channels "Channel <n>" (guide ids
// "c<n>.x", stream ids 1000 + n, three days of archive) and an XMLTV guide
// of yesterday and today, one programme an hour. The guide names its
// channels `guideName` <n>: with another word than "Channel" only the guide
// ids the live list carries tie the two together, as with most real panels.
struct GuideProvider
{
    FixtureServer server;
    int channels = 0;
    QString guideName;
    // How long the live list takes to come, so a reload's empty list lasts.
    int streamsDelayMs = 0;
    QByteArray guide;
    Reply guideReply;
    QList<RecordedRequest> guideRequests;

    explicit GuideProvider(int count, const QString &guideChannelName = QStringLiteral("Channel"))
        : channels(count), guideName(guideChannelName)
    {
        if (!server.listen())
            qFatal("fixture server did not start");
        server.route(QStringLiteral("/player_api.php"), [this](const RecordedRequest &r) {
            const QString action = r.queryValue(QStringLiteral("action"));
            if (action.isEmpty())
                return Reply::json(R"({"user_info":{"username":"demo","status":"Active","auth":1},"server_info":{}})");
            if (action == QLatin1String("get_live_categories"))
                return Reply::json(R"([{"category_id":"1","category_name":"News","parent_id":0}])");
            if (action == QLatin1String("get_live_streams")) {
                Reply reply = Reply::json(liveStreams());
                reply.delayMs = streamsDelayMs;
                return reply;
            }
            return Reply::json("[]");
        });
        guide = document();
        guideReply = Reply::text(guide, "application/xml");
        server.route(QStringLiteral("/xmltv.php"), [this](const RecordedRequest &r) {
            guideRequests.append(r);
            return guideReply;
        });
    }

    QByteArray liveStreams() const
    {
        QJsonArray list;
        for (int i = 0; i < channels; ++i) {
            list.append(QJsonObject{{"num", i + 1},
                                    {"name", QStringLiteral("Channel %1").arg(i)},
                                    {"stream_type", "live"},
                                    {"stream_id", 1000 + i},
                                    {"stream_icon", ""},
                                    {"epg_channel_id", QStringLiteral("c%1.x").arg(i)},
                                    {"category_id", "1"},
                                    {"tv_archive", 1},
                                    {"tv_archive_days", 3}});
        }
        return QJsonDocument(list).toJson(QJsonDocument::Compact);
    }

    QByteArray document() const
    {
        QList<QPair<QString, QString>> ids;
        QList<GuideEntry> entries;
        const QDateTime today = QDate::currentDate().startOfDay();
        for (int i = 0; i < channels; ++i) {
            const QString id = QStringLiteral("c%1.x").arg(i);
            ids.append({id, QStringLiteral("%1 %2").arg(guideName).arg(i)});
            for (int h = -24; h < 24; ++h) {
                const QDateTime s = today.addSecs(qint64(h) * 3600);
                entries.append({id, QStringLiteral("Show %1 at %2").arg(i).arg(s.toString(QStringLiteral("HH:mm"))),
                                s, s.addSecs(3600), QStringLiteral("About show %1").arg(i), QStringLiteral("News")});
            }
        }
        return xmltv(ids, entries);
    }

    UserSource source() const
    {
        return UserSource::create(QStringLiteral("Fixture"),
                                  SourceType::xtream(QStringLiteral("demo"), QStringLiteral("secret"), server.baseUrl()),
                                  QDateTime::currentDateTimeUtc());
    }
};

// Connects the harness's source manager to the provider and loads its channels.
inline void connectSource(UiHarness &h, const UserSource &source)
{
    SourceManager *sources = h.createRoot()->sourceManager();
    sources->switchSource(source);
    test::await(sources->loadContent(), 30000);
}

inline QByteArray guideViewQml(const QString &group)
{
    return QByteArray("import QtQuick\nimport Kalvane\nEPGTimelineView { groupName: \"") + group.toUtf8()
        + "\"; onDone: function() {} }\n";
}

inline EPGScreenModel *screenOf(QQuickWindow *window)
{
    auto *view = UiHarness::find<QQuickItem>(window, QStringLiteral("epgTimelineView"));
    return view ? view->property("screen").value<EPGScreenModel *>() : nullptr;
}

} // namespace kalvane::test
