#pragma once

#include "model/Channel.h"
#include "model/EPGProgram.h"

namespace kalvane {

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

// Forwards to a player controller.
class PlayerViewModelGuidePlayer final : public GuidePlayer
{
public:
    explicit PlayerViewModelGuidePlayer(PlayerViewModel *player) : m_player(player) {}
    void playChannel(const Channel &channel) override;
    void playCatchup(const Channel &channel, const EPGProgram &program) override;

private:
    PlayerViewModel *m_player;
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
