// Filters a picker of generated channels once per keystroke and prints the
// slowest keystroke: channels=<n> keystrokes=<k> filter_ms_max=<m>.
// Arguments: [channel count] [typed text].
#include "ui/recording/ChannelPickerModel.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QUuid>
#include <cstdio>

using namespace kalvane;

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
    const QString typed = argc > 2 ? QString::fromUtf8(argv[2]) : QStringLiteral("sport news hd europe");
    static const char *words[] = {"News", "Sport", "Film", "Kids", "Music", "Docu", "Europe", "World", "HD", "Plus",
                                  "Classic", "Live", "Één", "Ž1", "Arena", "Nova", "Prva", "Cinema", "Max", "Extra"};
    QList<Channel> channels;
    channels.reserve(count);
    // i % 20 picks the first word and i / 20 the second, so word pairs repeat every 400 channels
    // and the number keeps names distinct. Channel 45 takes words 5 and 2 and, as 45 % 3 is 0,
    // ends in SD: "Docu Film 45 SD".
    for (int i = 0; i < count; ++i) {
        Channel c;
        c.id = QUuid::createUuid();
        c.name = QStringLiteral("%1 %2 %3 %4")
                     .arg(QLatin1String(words[i % 20]), QString::fromUtf8(words[(i / 20) % 20]))
                     .arg(i)
                     .arg(QLatin1String(i % 3 ? "HD" : "SD"));
        c.streamURL = QUrl(QStringLiteral("http://127.0.0.1:9/live/u/p/%1.ts").arg(i));
        channels.append(c);
    }
    ChannelPickerModel model;
    model.setChannels(channels);
    double worst = 0;
    // Each step sets a prefix one character longer, as typing would; the default text gives 20
    // keystrokes. Only setSearchText is timed, with the channel list already in the model, and the
    // slowest call is kept.
    for (int k = 1; k <= typed.size(); ++k) {
        QElapsedTimer t;
        t.start();
        model.setSearchText(typed.left(k));
        worst = std::max(worst, t.nsecsElapsed() / 1e6);
    }
    std::printf("channels=%d keystrokes=%d filter_ms_max=%.1f\n", count, int(typed.size()), worst);
    return 0;
}
