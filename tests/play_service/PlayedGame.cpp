// The game side of the local-service test: a short real game, headless, whose game over submits
// the score and uploads the replay to the service named by VELMOR_SCORE_SERVICE.
#include "ShortRecordedGame.h"

#include <gtest/gtest.h>

#include <cstdlib>

TEST(PlayedGame, IsSubmittedWithItsReplay) {
    if (!std::getenv("VELMOR_SCORE_SERVICE")) GTEST_SKIP() << "run by play_service_e2e.sh beside a service";
    vc::clearRandomQueueForTest();
    vc::seedRandom(23);
    vctest::HeadlessGame game{vctest::GameStart{}};
    vc::ReplayRecorder recorder;
    const vctest::ShortGame played = vctest::playShortRecordedGame(game, recorder);
    ASSERT_FALSE(played.bytes.empty());
    EXPECT_EQ(game.world().gameState, vc::GameState::Menu);
    std::printf("score %d\n", played.score);
}
