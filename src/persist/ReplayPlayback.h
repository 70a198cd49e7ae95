#pragma once
// Plays a recorded game again with the game's own frame: headless for a verdict, or in a window
// with the game's drawing. The recorded inputs stand in for the keyboard, the clock and the
// frame-rate reading.
#include "persist/Replay.h"
#include "stage/World.h"

#include <cstdint>
#include <functional>
#include <string>

namespace vc {

struct ReplayLimits {
    // A replay whose frame times add up to more play than this is refused as endless: its game
    // over comes on its last frame, so it has none within the limit. Play, not frames, so a game
    // verifies at any frame rate.
    std::int64_t maxPlayTimeMs = std::int64_t{defaultReplayPlaySeconds} * 1000;
};

struct ReplayOutcome {
    // False when refused: more play than the limit, or no engine device (see reason).
    bool played = false;
    bool reachedGameOver = false;
    // The game over came on the last recorded frame with the recorded score, stage and kills;
    // when not, the reason says what differed.
    bool matched = false;
    std::string reason;
    std::int32_t score = 0;
    std::uint32_t stage = 0;
    std::uint32_t kills = 0;
    std::uint32_t frames = 0;     // frames played
    std::int64_t playTimeMs = 0;  // the frame times of the frames played, added up
};

// For tests that follow a replay: called around each replayed frame, with its index from 0.
struct ReplayHooks {
    std::function<void(World& world, std::uint32_t frame)> beforeFrame;
    std::function<void(const World& world, std::uint32_t frame)> afterFrame;
};

// Builds a world on the engine's NULL device in the working folder (which must hold the game's
// resources/ and levels/), without sound or save files, and plays the replay in it.
ReplayOutcome replayHeadless(const Replay& replay, const ReplayLimits& limits, const ReplayHooks& hooks = {});

// Puts a world that has just been built (scene and images made, in the menu) where the recorded
// game began: the menu gone, stage 1 under a black screen, the generator as it was.
void startReplayedGame(World& world, const Replay& replay);
// Sets the recorded inputs of one frame and runs the game's frame on them.
void runReplayedFrame(World& world, const ReplayFrame& frame);

} // namespace vc
