#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace kalvane {

// Which engine plays. The stored text under "playerMode" is the raw value.
// `automatic` stands for the "Auto" case (auto is a keyword in C++).
enum class PlayerMode { internalLibVLC, internalAVPlayer, externalVLC, automatic };

QString rawValue(PlayerMode mode);
// Exact, case-sensitive; any other text gives none.
std::optional<PlayerMode> playerModeFromRawValue(const QString &text);
// Every case, in picker order.
QList<PlayerMode> allPlayerModes();

} // namespace kalvane
