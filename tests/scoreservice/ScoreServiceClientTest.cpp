// The client's pure parts: signature, reply splitting, request text, endpoint and key handling.
#include "ScoreServiceSettings.h"
#include "math/MathLib.h"
#include "persist/Rc4Digits.h"
#include "persist/ScoreService.h"
#include "ScoreServiceTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace vc {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Bytes are written without leading zeros or separators: BB F3 16 is 187, 243 and 22, giving
// "18724322". Nine bytes make 24 digits here.
TEST(Rc4, EncryptsEachByteAsDecimalNumbers) {
    // The classic RC4 vector: "Plaintext" under "Key" is BB F3 16 E8 D9 40 AF 0A D3.
    EXPECT_EQ(rc4Digits("Plaintext", "Key"), "187243222322176417510211");
    EXPECT_EQ(rc4Digits("", "Key"), "");
    EXPECT_EQ(rc4Digits("abc", ""), rc4Digits("abc", std::string(1, '\0'))); // no division by zero
}

TEST(Rc4, PadsShortTextsToSixtyWithFoldedRandomNumbers) {
    // Generator value -> random(255) cut -> appended number (values of 128 and up fold to 256 - v).
    const struct {
        // Folding leaves 127 as it is, turns 128 into 256 - 128 = 128, and turns 255 into 1, which
        // is what the largest generator value, 32767, gives.
        int generator;
        const char* appended;
    } cases[] = {{0, "0"}, {16320, "127"}, {16449, "128"}, {32767, "1"}};
    for (const auto& c : cases) {
        clearRandomQueueForTest();
        // The encrypted text has 24 digits, so at one digit per number 36 values fill it up to 60;
        // a queue of 60 is more than enough.
        for (int i = 0; i < 60; ++i) queueRandomForTest(c.generator);
        // The old content must be replaced, not appended to.
        std::string out = "leftover";
        ScoreService::rc4("Plaintext", "Key", out);
        const std::string encrypted = "187243222322176417510211";
        ASSERT_EQ(out.substr(0, encrypted.size()), encrypted) << c.generator;
        // Whole numbers are added until 60 is reached. From 24 digits, twelve three-digit or 36
        // one-digit numbers land on exactly 60; the next test covers lengths beyond that.
        std::string expected = encrypted;
        while (expected.size() < 60) expected += c.appended;
        EXPECT_EQ(out, expected) << c.generator;
    }
    clearRandomQueueForTest();
}

TEST(Rc4, SignatureOfPilot1500IsSixtyToSixtyTwoDigits) {
    clearRandomQueueForTest();
    for (int seed = 1; seed < 50; ++seed) {
        seedRandom(static_cast<std::uint32_t>(seed));
        std::string out;
        ScoreService::rc4("pilot1500", VELMOR_SUBMISSION_KEY, out);
        const std::string encrypted = rc4Digits("pilot1500", VELMOR_SUBMISSION_KEY);
        // Nine bytes of one to three digits each.
        EXPECT_GE(encrypted.size(), 9u);
        EXPECT_LE(encrypted.size(), 27u);
        EXPECT_EQ(out.rfind(encrypted, 0), 0u);
        EXPECT_GE(out.size(), 60u);
        // Padding stops at the first length of 60 or more, and numbers are not cut: 59 digits plus
        // a three-digit number make 62.
        EXPECT_LE(out.size(), 62u);
        EXPECT_EQ(out.find_first_not_of("0123456789"), std::string::npos) << out;
    }
}

TEST(Rc4, LongTextGetsNoPaddingAndLeavesTheGeneratorAlone) {
    const std::string text(60, 'z'); // at least one digit per byte: 60 digits already
    clearRandomQueueForTest();
    queueRandomForTest(1234);
    std::string out;
    ScoreService::rc4(text, "Key", out);
    EXPECT_EQ(out, rc4Digits(text, "Key"));
    // The queued value is still first in line, so rc4 drew no number at all.
    EXPECT_EQ(nextRandom15(), 1234);
}

// There is one piece more than there are separators, and empty pieces are kept: "x@a@1@" has three
// separators and gives four pieces, and an empty text gives one empty piece.
TEST(Explode, SplitsAtEverySeparator) {
    const struct {
        const char* text;
        std::vector<std::string> pieces;
    } cases[] = {
        {"x@a@1@", {"x", "a", "1", ""}},
        {"", {""}},
        {"@@", {"", "", ""}},
        {"no separator", {"no separator"}},
        {"head@ann@500@@bob@300@", {"head", "ann", "500", "", "bob", "300", ""}},
    };
    for (const auto& c : cases) EXPECT_THAT(ScoreService::explode('@', c.text), ElementsAreArray(c.pieces)) << c.text;
}

TEST(Contains, FindsThePatternAnywhere) {
    // The whole reply is searched, headers included, so a match before the body counts too.
    EXPECT_TRUE(ScoreService::contains("correctamente", "HTTP/1.1 200 OK\r\nX-Note: correctamente\r\n\r\nno"));
    EXPECT_TRUE(ScoreService::contains("", "anything"));
    EXPECT_FALSE(ScoreService::contains("correctamente", "refused: correcta mente"));
    EXPECT_FALSE(ScoreService::contains("abc", "ab"));
}

// Written out byte for byte: the old service expects exactly these, whatever the shared names say.
TEST(Requests, AreExactlyTheProtocolLines) {
    EXPECT_EQ(ScoreService::tableRequest("scores.example.org"),
              "GET /files/corvane_online_score.php?modo=lectura HTTP/1.1\r\nHost: scores.example.org\r\n\r\n");
    EXPECT_EQ(ScoreService::submissionRequest("h", "pilot", "1500", "123"),
              "GET /files/corvane_online_score.php?modo=escritura&user=pilot&punt=1500&val=123 HTTP/1.1\r\n"
              "Host: h\r\n\r\n");
}

// Capitals are encoded as well: 'A' is 0x41, so "Ann" becomes "%41nn". Encoding '&' and '=' keeps
// a name from adding a second punt parameter. The byte 0xff is negative where char is signed and
// must still come out as two hex digits.
TEST(Requests, PercentEncodeEverythingOutsideTheNameAlphabet) {
    const struct {
        const char* raw;
        const char* encoded;
    } cases[] = {
        {"az09_-", "az09_-"},
        {"Ann", "%41nn"},
        {"a b", "a%20b"},
        {"x&punt=9", "x%26punt%3D9"},
        {"\r\n", "%0D%0A"},
        {"\xff%", "%FF%25"},
    };
    for (const auto& c : cases) EXPECT_EQ(ScoreService::percentEncode(c.raw), c.encoded) << c.raw;
}

// The environment belongs to the whole process, so the test starts by removing a value inherited
// from the shell and removes its own at the end.
TEST(Endpoint, ComesFromTheBuildUnlessTheEnvironmentNamesAValidHostAndPort) {
    ::unsetenv("VELMOR_SCORE_SERVICE");
    ScoreServiceEndpoint built = scoreServiceEndpoint();
    EXPECT_EQ(built.host, VELMOR_SCORE_HOST);
    EXPECT_EQ(built.port, VELMOR_SCORE_PORT);
    EXPECT_EQ(built.connectTimeoutMs, 3000);
    EXPECT_EQ(built.totalTimeoutMs, 5000);

    ::setenv("VELMOR_SCORE_SERVICE", "scores.example.org:8765", 1);
    // The variable is read on each call: this lookup sees the new value although the one above has
    // already returned the built-in endpoint.
    ScoreServiceEndpoint overridden = scoreServiceEndpoint();
    EXPECT_EQ(overridden.host, "scores.example.org");
    EXPECT_EQ(overridden.port, 8765);

    // In order: no colon, empty host, port 0, port above 65535, trailing characters, empty port. A
    // bad value is dropped as a whole, so "h:65536" does not leave "h" as the host.
    for (const char* bad : {"nohost", ":80", "h:0", "h:65536", "h:12x", "h:"}) {
        ::setenv("VELMOR_SCORE_SERVICE", bad, 1);
        ScoreServiceEndpoint fallback = scoreServiceEndpoint();
        EXPECT_EQ(fallback.host, VELMOR_SCORE_HOST) << bad;
        EXPECT_EQ(fallback.port, VELMOR_SCORE_PORT) << bad;
    }
    ::unsetenv("VELMOR_SCORE_SERVICE");
}

TEST(SubmissionKey, IsNotStoredInClearInTheGameLibrary) {
    const std::string library = vc::testing::readFile(VELMOR_LIBRARY_PATH);
    // An unread library would be an empty string, in which the searches below would find nothing
    // and pass.
    ASSERT_GT(library.size(), 1000u);
    // Neither whole nor in halves, as an optimiser folding the unmasking into immediates would leave it.
    const std::string clear = VELMOR_SUBMISSION_KEY;
    EXPECT_EQ(library.find(clear), std::string::npos);
    EXPECT_EQ(library.find(clear.substr(0, clear.size() / 2)), std::string::npos);
    EXPECT_EQ(library.find(clear.substr(clear.size() / 2)), std::string::npos);
}

} // namespace
} // namespace vc
