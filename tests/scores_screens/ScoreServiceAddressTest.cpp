// Where the game finds the online table: the environment, then online.conf in the game folder,
// then the build. Whatever a hostile environment or file holds, nothing malformed is used, and
// nothing blocks or crashes.
#include "TempDir.h"

#include "persist/ScoreService.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using vc::ScoreServiceEndpoint;

// The last fallback, taken from the build itself so that the tests hold whether or not a host was
// compiled in.
const std::string builtHost = vc::scoreServiceHost;

// One setting of the two outside sources and the endpoint it must give. An empty config string
// would still create a file; only nullptr means there is none.
struct AddressCase {
    const char* what;
    const char* environment;  // nullptr: unset
    const char* config;       // nullptr: no online.conf
    std::string host;
    int port;
    std::string page;
};

const AddressCase addressCases[] = {
    {"the environment names it", "scores.example.org:8765", nullptr, "scores.example.org", 8765,
     "http://scores.example.org:8765/"},
    {"port 80 is left out of the page", "scores.example.org:80", nullptr, "scores.example.org", 80,
     "http://scores.example.org/"},
    {"the environment wins over the file", "10.0.0.1:81", "score-service = 10.0.0.2:82\n", "10.0.0.1", 81,
     "http://10.0.0.1:81/"},
    {"a bad environment falls back to the file", "bad host:80", "score-service = 10.0.0.2:82\n", "10.0.0.2", 82,
     "http://10.0.0.2:82/"},
    {"the file, with comments, blanks, CR LF and its page", nullptr,
     "# our club\r\n\r\n  score-service\t=  club.example.net:8080   # at home\r\nscore-page = https://club.example.net/top\r\n",
     "club.example.net", 8080, "https://club.example.net/top"},
    {"the last valid line of the file counts", nullptr, "score-service = a.example:1\nscore-service = b.example:2\n",
     "b.example", 2, "http://b.example:2/"},
    {"a page with a space is not shown; the service's own is", nullptr,
     "score-service = a.example:1\nscore-page = http://x/ y\n", "a.example", 1, "http://a.example:1/"},
};

// Lines no address is taken from: the build's own setting holds.
const char* const hostileConfigs[] = {
    "",
    "score-service\n",
    "score-service =\n",
    "score-service = nohost\n",
    "score-service = :80\n",
    "score-service = h:0\n",
    "score-service = h:65536\n",
    "score-service = h:12x\n",
    "score-service = a b:80\n",
    "score-service = evil\r\nHost: x:80\n",
    "score-service = h/x:80\n",
    "score-page = http://only-a-page/\n",
    "SCORE-SERVICE = h:80\n",
};

class ScoreServiceAddress : public ::testing::Test {
protected:
    // The environment belongs to the whole process, so a variable left set would reach the tests
    // that run later.
    ~ScoreServiceAddress() override { ::unsetenv("VELMOR_SCORE_SERVICE"); }
    // Sets both sources on every call, so nothing carries over from the case before.
    void configure(const char* environment, const char* config) {
        if (environment) ::setenv("VELMOR_SCORE_SERVICE", environment, 1);
        else ::unsetenv("VELMOR_SCORE_SERVICE");
        // The path may hold a folder, a pipe or a link from an earlier case. remove_all takes away
        // each of them, removes a link without touching its target, and does not fail when nothing
        // is there. Writing without this step could go through an old link.
        fs::remove_all(dir.file(vc::onlineConfigFileName));
        if (config) vctest::writeFileBytes(dir.file(vc::onlineConfigFileName), config);
    }
    void expectBuildSetting() {
        const ScoreServiceEndpoint endpoint = vc::scoreServiceEndpoint();
        EXPECT_EQ(endpoint.host, builtHost);
        // With no host built in there is no page to show either, and the port means nothing, so it
        // is not compared.
        if (builtHost.empty()) {
            EXPECT_EQ(endpoint.pageAddress, "");
        } else {
            EXPECT_EQ(endpoint.port, vc::scoreServicePort);
        }
    }
    vctest::GameWorkingDir dir;
};

TEST_F(ScoreServiceAddress, TakenFromTheEnvironmentThenOnlineConfThenTheBuild) {
    for (const AddressCase& c : addressCases) {
        SCOPED_TRACE(c.what);
        configure(c.environment, c.config);
        const ScoreServiceEndpoint endpoint = vc::scoreServiceEndpoint();
        EXPECT_EQ(endpoint.host, c.host);
        EXPECT_EQ(endpoint.port, c.port);
        EXPECT_EQ(endpoint.pageAddress, c.page);
        // The time limits do not depend on where the address came from.
        EXPECT_EQ(endpoint.connectTimeoutMs, 3000);
        EXPECT_EQ(endpoint.totalTimeoutMs, 5000);
    }
    // With neither source present, the build's setting is what remains.
    configure(nullptr, nullptr);
    expectBuildSetting();
}

TEST_F(ScoreServiceAddress, HostileEnvironmentsAndFilesGiveTheBuildSetting) {
    // The ports 0 and 65536 lie just outside the valid range of 1 to 65535. The entry with only a
    // page line shows that a page without an address does not make a service.
    for (const char* config : hostileConfigs) {
        SCOPED_TRACE(std::string("online.conf: ") + config);
        configure(config, config);  // the same text as the variable too, where it is one line
        expectBuildSetting();
    }
    // The form and the port are valid here; it is the 300-character host that must be refused.
    const std::string huge = "score-service = " + std::string(300, 'a') + ":80\n";
    configure(huge.c_str(), huge.c_str());
    expectBuildSetting();
    // Binary bytes, a NUL inside the line.
    configure(nullptr, nullptr);
    // The length of 26 is given because the text holds a NUL: built from the literal alone, the
    // string would end after the h, at 17 bytes. It has to match the text if that is edited.
    vctest::writeFileBytes(dir.file(vc::onlineConfigFileName), std::string("score-service = h\0st:80\n\xff\xfe", 26));
    expectBuildSetting();

    // Things that are not a regular file in its place: never opened, never blocking.
    const std::string path = dir.file(vc::onlineConfigFileName);
    // The lambdas capture nothing, which is what lets them be stored as plain function pointers;
    // the path therefore comes in as an argument.
    const struct {
        const char* what;
        void (*make)(const std::string&);
    } notFiles[] = {
        {"a named pipe", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }},
        {"a folder", [](const std::string& p) { fs::create_directory(p); }},
        {"a link to a device", [](const std::string& p) { fs::create_symlink("/dev/zero", p); }},
        {"a link to nowhere", [](const std::string& p) { fs::create_symlink("missing.conf", p); }},
    };
    for (const auto& n : notFiles) {
        SCOPED_TRACE(n.what);
        // Clears away what the previous round made, since a pipe or a link cannot be created over
        // an existing name.
        configure(nullptr, nullptr);
        n.make(path);
        // Coming back at all is part of the check: opening a pipe with no writer can wait forever,
        // and /dev/zero never ends.
        expectBuildSetting();
    }
    // A file past the size the game reads: only its start counts.
    configure(nullptr, (std::string(8192, '#') + "\nscore-service = late.example:80\n").c_str());
    // The comment line fills the first 8192 bytes and the address after it is well formed, so
    // getting the build's setting shows that the reading stopped before it.
    expectBuildSetting();
}

TEST_F(ScoreServiceAddress, NoAddressMeansNoExchangeIsTried) {
    ScoreServiceEndpoint none;
    // Left unset on purpose of the check below: read() has to make it an empty string even when it
    // fails, so that a caller can use the buffer either way.
    char reply[vc::scoreReplySize];
    EXPECT_FALSE(vc::ScoreService::read(reply, none));
    EXPECT_STREQ(reply, "");
    // The name and score are ordinary ones, which leaves the missing address as the reason for
    // refusal.
    EXPECT_FALSE(vc::ScoreService::write("ace", "100", none));
    EXPECT_FALSE(vc::ScoreService::uploadReplay("ace", "100", {1, 2, 3}, none));
}

} // namespace
