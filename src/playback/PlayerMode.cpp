/*
 * Turns player modes into their stored text and back, with rawValue() as the one table for both
 * directions.
 */
#include "playback/PlayerMode.h"

namespace kalvane {

QString rawValue(PlayerMode mode)
{
    switch (mode) {
    case PlayerMode::internalLibVLC:
        return QStringLiteral("Internal VLC");
    case PlayerMode::internalAVPlayer:
        return QStringLiteral("Internal AVPlayer");
    case PlayerMode::externalVLC:
        return QStringLiteral("External VLC");
    case PlayerMode::automatic:
        return QStringLiteral("Auto");
    }
    return {};
}

std::optional<PlayerMode> playerModeFromRawValue(const QString &text)
{
    // Searches the list of modes, so one left out of allPlayerModes() could be written but not
    // read back.
    for (PlayerMode mode : allPlayerModes()) {
        if (rawValue(mode) == text)
            return mode;
    }
    return std::nullopt;
}

QList<PlayerMode> allPlayerModes()
{
    return {PlayerMode::internalLibVLC, PlayerMode::internalAVPlayer, PlayerMode::externalVLC,
            PlayerMode::automatic};
}

} // namespace kalvane
