#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace kalvane {

// The rules of the player controls that need no player: symbols, the
// volume slider's mapping, time texts, skip clamps, the speed list and the
// keyboard table.
namespace controls {

// The notification every control posts after acting (no payload).
inline constexpr const char *interactedNotification = "playerControlsInteracted";
// Posts it on the app's notification center.
void postInteracted();

QString volumeSymbol(int volume, bool muted);
// Knob position 0...1 for a player volume (0...200); above 100 sits at the end.
double volumeSliderValue(int volume);
// Player volume for a knob position (truncated; 0...100).
int volumeFromSlider(double value);

// The scrub bubble's text for a fraction of `durationMs`: "m:ss" below one
// hour, "h:mm:ss" from one hour on, "0:00" without a length.
QString timeString(float fraction, int durationMs);
// Where a relative skip lands: clamped to 0...length; none when the media has
// no length (live).
std::optional<qint64> skipTarget(qint64 currentMs, int seconds, qint64 lengthMs);

// 0.5, 0.75, 1, 1.25, 1.5, 2, 5.
const QList<float> &speeds();
// "1x" for normal speed, else two decimals with trailing zeros trimmed
// ("1.25x", "0.75x", "2x").
QString speedLabel(float rate);
// The next rate of the list above (faster) or below (slower) `rate`; none at
// the ends. Rates within 0.001 count as equal.
std::optional<float> stepRate(float rate, bool faster);
bool sameRate(float a, float b);

// What a key press does while the bar shows. Ctrl stands for Command.
enum class KeyAction { None, SeekStart, SeekNearEnd, Back30, Back10, Forward30, Forward10, Faster, Slower };
KeyAction keyAction(int key, Qt::KeyboardModifiers modifiers);
// The relative seek of an arrow action in seconds (0 for the others).
int keySeekSeconds(KeyAction action);

// The subtitle button's look: "embedded", "file" or "none".
QString subtitleState(int embeddedIndex, bool fileLoaded);
QString subtitleSymbol(int embeddedIndex, bool fileLoaded);
// The badge: "language" (the file's code, upper-cased), "embedded" ("EMB") or
// "none".
QString subtitleBadgeKind(bool hasFile, int embeddedIndex);
QString subtitleBadgeText(bool hasFile, const QString &languageCode, int embeddedIndex);

// The file a drop loads: the first URL only, a local regular file (no folder,
// FIFO or device) whose extension, lower-cased, is listed.
std::optional<QUrl> droppedSubtitleFile(const QList<QUrl> &urls, const QStringList &extensions);

} // namespace controls

// The same rules for QML (`ControlsLogic` singleton).
class ControlsLogic : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QVariantList speeds READ speeds CONSTANT)
public:
    using QObject::QObject;

    QVariantList speeds() const;
    Q_INVOKABLE static QString volumeSymbol(int volume, bool muted) { return controls::volumeSymbol(volume, muted); }
    Q_INVOKABLE static double volumeSliderValue(int volume) { return controls::volumeSliderValue(volume); }
    Q_INVOKABLE static QString timeString(double fraction, int durationMs)
    { return controls::timeString(float(fraction), durationMs); }
    Q_INVOKABLE static QString speedLabel(double rate) { return controls::speedLabel(float(rate)); }
    Q_INVOKABLE static bool sameRate(double a, double b) { return controls::sameRate(float(a), float(b)); }
    Q_INVOKABLE static QString formatPlaybackTime(int ms);
    Q_INVOKABLE static void postInteracted() { controls::postInteracted(); }
};

} // namespace kalvane
