// The replay file: what is encoded decodes to the same record, runs of equal frames included.
#include "persist/Replay.h"

#include <gtest/gtest.h>

namespace {

bool sameFrames(const std::vector<vc::ReplayFrame>& a, const std::vector<vc::ReplayFrame>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].frameTime != b[i].frameTime || a[i].frameRate != b[i].frameRate || a[i].keys != b[i].keys)
            return false;
    return true;
}

vc::Replay sampleReplay() {
    vc::Replay r;
    r.build = "velmor-corvane test build";
    r.name = "ace_pilot-7";
    r.score = 123456;
    r.stage = 3;
    r.kills = 77;
    r.randomState = 0xDEADBEEF;
    r.engineClock = 123456789;
    // A run longer than one record holds, single changes of each input, and a last lone frame.
    for (int i = 0; i < 70; ++i) r.frames.push_back({16, 60, 0});
    r.frames.push_back({17, 60, 0});
    r.frames.push_back({17, 59, 0});
    r.frames.push_back({17, 59, 0x0011});
    r.frames.push_back({0, 0, 0x3FFF});
    for (int i = 0; i < 32; ++i) r.frames.push_back({16, 60, 0x0010});
    r.frames.push_back({3'600'000, 100'000, 0});
    return r;
}

TEST(ReplayFormat, EncodedReplayDecodesToTheSameRecord) {
    const vc::Replay r = sampleReplay();
    const std::vector<std::uint8_t> bytes = vc::encodeReplay(r);
    vc::Replay back;
    std::string reason;
    ASSERT_TRUE(vc::decodeReplay(bytes.data(), bytes.size(), back, reason)) << reason;
    EXPECT_EQ(back.version, vc::replayFormatVersion);
    EXPECT_EQ(back.build, r.build);
    EXPECT_EQ(back.name, r.name);
    EXPECT_EQ(back.score, r.score);
    EXPECT_EQ(back.stage, r.stage);
    EXPECT_EQ(back.kills, r.kills);
    EXPECT_EQ(back.randomState, r.randomState);
    EXPECT_EQ(back.engineClock, r.engineClock);
    EXPECT_TRUE(sameFrames(back.frames, r.frames));
    // Equal frames fold into runs: 107 frames in far fewer bytes than one per frame.
    std::vector<std::uint8_t> header;
    vc::encodeReplayHeader(r, static_cast<std::uint32_t>(r.frames.size()), header);
    EXPECT_LT(bytes.size() - header.size(), 40u);
}

TEST(ReplayFormat, AReplayWithoutFramesRoundTrips) {
    vc::Replay r;
    r.randomState = 1;
    const std::vector<std::uint8_t> bytes = vc::encodeReplay(r);
    vc::Replay back;
    std::string reason;
    ASSERT_TRUE(vc::decodeReplay(bytes.data(), bytes.size(), back, reason)) << reason;
    EXPECT_TRUE(back.frames.empty());
}

} // namespace
