#pragma once

#include "model/Channel.h"
#include "model/EPGProgram.h"

#include <functional>

namespace kalvane {

class ContentLock;
class PlayerViewModel;

// How the guide's panel and the catch-up sheet start playback.
class GuidePlayer
{
public:
    virtual ~GuidePlayer() = default;
    virtual void playChannel(const Channel &channel) = 0;
    virtual void playCatchup(const Channel &channel, const EPGProgram &program) = 0;

    // The composition root's player controller (nothing when there is none).
    static GuidePlayer *shared();
};

// Forwards to a player controller; a channel of a locked category plays only
// after the PIN of its category. Without a player given, the root's
// controller and lock are used.
class PlayerViewModelGuidePlayer final : public GuidePlayer
{
public:
    explicit PlayerViewModelGuidePlayer(PlayerViewModel *player, ContentLock *lock = nullptr)
        : m_player(player), m_lock(lock)
    {
    }
    void playChannel(const Channel &channel) override;
    void playCatchup(const Channel &channel, const EPGProgram &program) override;

private:
    void play(const Channel &channel, std::function<void(PlayerViewModel *)> start);

    PlayerViewModel *m_player;
    ContentLock *m_lock;
};

// The quick-schedule request the record action hands to the recording sheet.
struct QuickScheduleRequest
{
    Channel channel;
    QString programTitle;
    QDateTime suggestedStart;
    double suggestedDuration = 0; // seconds
};

} // namespace kalvane
