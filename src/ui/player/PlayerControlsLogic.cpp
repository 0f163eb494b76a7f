/*
 * Turns player values into what the controls show, such as symbols, labels and times, and turns
 * input into player values, such as seek targets, rates and key actions. The functions keep no
 * changing state, so they can be called in any order; postInteracted posts a notification and
 * droppedSubtitleFile looks at the disk. speeds() is the one list behind both stepRate and the
 * values ControlsLogic gives to QML.
 */
#include "ui/player/PlayerControlsLogic.h"

#include "app/NotificationCenter.h"
#include "playback/SharedVLCPlayer.h"

#include <QFileInfo>
#include <cmath>

namespace kalvane {
namespace controls {

void postInteracted()
{
    NotificationCenter::instance()->post(QString::fromLatin1(interactedNotification));
}

QString volumeSymbol(int volume, bool muted)
{
    if (muted || volume <= 0)
        return QStringLiteral("speaker.slash.fill");
    // The limits belong to the louder step: 32 shows one wave, 33 and 65 show two, 66 shows three.
    if (volume < 33)
        return QStringLiteral("speaker.wave.1.fill");
    if (volume < 66)
        return QStringLiteral("speaker.wave.2.fill");
    return QStringLiteral("speaker.wave.3.fill");
}

double volumeSliderValue(int volume)
{
    // Volumes above 100 pin the slider at its end: 150 gives 1.0.
    return std::clamp(double(float(volume) / 100.0f), 0.0, 1.0);
}

int volumeFromSlider(double value)
{
    const float scaled = float(std::clamp(value, 0.0, 1.0)) * 100.0f;
    // Cut off rather than rounded, so 0.999 gives 99.
    return int(std::trunc(scaled));
}

QString timeString(float fraction, int durationMs)
{
    if (durationMs < 1)
        return QStringLiteral("0:00");
    // A negative fraction counts as 0, but one above 1 is not capped. Half of 7500000 ms is 3750
    // s, shown as 1:02:30.
    const float product = float(durationMs) * std::max(0.0f, fraction);
    const qint64 t = qint64(std::trunc(product / 1000.0f));
    const qint64 h = t / 3600;
    const qint64 m = (t % 3600) / 60;
    const qint64 s = t % 60;
    if (t < 3600)
        return QString::asprintf("%d:%02d", int(m), int(s));
    return QString::asprintf("%d:%02d:%02d", int(h), int(m), int(s));
}

std::optional<qint64> skipTarget(qint64 currentMs, int seconds, qint64 lengthMs)
{
    // Without a known length there is no range to clamp to, so no target is given.
    if (lengthMs <= 0)
        return std::nullopt;
    // A negative current time counts as 0. At 5000 ms, a skip of -10 seconds gives -5000, which is
    // clamped to 0.
    const qint64 target = std::max<qint64>(0, currentMs) + qint64(seconds) * 1000;
    return std::clamp<qint64>(target, 0, lengthMs);
}

const QList<float> &speeds()
{
    static const QList<float> list = {0.5f, 0.75f, 1.0f, 1.25f, 1.5f, 2.0f, 5.0f};
    return list;
}

bool sameRate(float a, float b)
{
    return std::fabs(a - b) < 0.001f;
}

QString speedLabel(float rate)
{
    if (sameRate(rate, 1.0f))
        return QStringLiteral("1x");
    QString text = QString::number(double(rate), 'f', 2);
    // Two decimals are always written, so the point stops this loop before it reaches the whole
    // number: 1.50 becomes 1.5, and 2.00 becomes "2." and then 2.
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text + QLatin1Char('x');
}

// Finds the nearest listed speed beyond the current rate, which need not be in the list: from 1.1,
// faster gives 1.25 and slower gives 1.0. Nothing is returned past either end. The margin keeps a
// rate just off a listed speed from stepping onto it: 1.2495 goes up to 1.5.
std::optional<float> stepRate(float rate, bool faster)
{
    const QList<float> &list = speeds();
    if (faster) {
        for (float v : list)
            if (v > rate + 0.001f)
                return v;
    } else {
        for (auto it = list.crbegin(); it != list.crend(); ++it)
            if (*it < rate - 0.001f)
                return *it;
    }
    return std::nullopt;
}

KeyAction keyAction(int key, Qt::KeyboardModifiers modifiers)
{
    const bool command = modifiers.testFlag(Qt::ControlModifier);
    const bool shift = modifiers.testFlag(Qt::ShiftModifier);
    switch (key) {
    case Qt::Key_Left:
        // Control wins when Shift is held as well.
        return command ? KeyAction::SeekStart : shift ? KeyAction::Back30 : KeyAction::Back10;
    case Qt::Key_Right:
        return command ? KeyAction::SeekNearEnd : shift ? KeyAction::Forward30 : KeyAction::Forward10;
    case Qt::Key_BracketRight:
        return KeyAction::Faster;
    case Qt::Key_BracketLeft:
        return KeyAction::Slower;
    default:
        return KeyAction::None;
    }
}

int keySeekSeconds(KeyAction action)
{
    switch (action) {
    case KeyAction::Back30: return -30;
    case KeyAction::Back10: return -10;
    case KeyAction::Forward10: return 10;
    case KeyAction::Forward30: return 30;
    // Zero means the action is not a fixed skip, as with SeekStart or the speed keys.
    default: return 0;
    }
}

QString subtitleState(int embeddedIndex, bool fileLoaded)
{
    // An embedded track wins over a loaded file here, while the badge functions below put the file
    // first.
    if (embeddedIndex != -1)
        return QStringLiteral("embedded");
    return fileLoaded ? QStringLiteral("file") : QStringLiteral("none");
}

QString subtitleSymbol(int embeddedIndex, bool fileLoaded)
{
    return subtitleState(embeddedIndex, fileLoaded) == QLatin1String("none") ? QStringLiteral("captions.bubble")
                                                                             : QStringLiteral("captions.bubble.fill");
}

QString subtitleBadgeKind(bool hasFile, int embeddedIndex)
{
    if (hasFile)
        return QStringLiteral("language");
    return embeddedIndex != -1 ? QStringLiteral("embedded") : QStringLiteral("none");
}

QString subtitleBadgeText(bool hasFile, const QString &languageCode, int embeddedIndex)
{
    if (hasFile)
        return languageCode.toUpper();
    return embeddedIndex != -1 ? QStringLiteral("EMB") : QString();
}

std::optional<QUrl> droppedSubtitleFile(const QList<QUrl> &urls, const QStringList &extensions)
{
    if (urls.isEmpty())
        return std::nullopt;
    // Only the first dropped item counts; a suitable file after it is not looked for.
    const QUrl &url = urls.first();
    if (!url.isValid() || !url.isLocalFile())
        return std::nullopt;
    const QFileInfo info(url.toLocalFile());
    // isFile() is false for folders, FIFOs, sockets and devices.
    if (!info.exists() || !info.isFile())
        return std::nullopt;
    // suffix() is the part after the last dot, so "film.en.SRT" is looked up as "srt"; the list
    // must hold lower case entries without dots.
    if (!extensions.contains(info.suffix().toLower()))
        return std::nullopt;
    return url;
}

} // namespace controls

QVariantList ControlsLogic::speeds() const
{
    QVariantList out;
    for (float v : controls::speeds())
        out << double(v);
    return out;
}

QString ControlsLogic::formatPlaybackTime(int ms)
{
    return SharedVLCPlayer::formatPlaybackTime(ms);
}

} // namespace kalvane
