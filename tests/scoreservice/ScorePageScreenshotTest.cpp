// The public score page as a browser shows it: headless Chromium takes a screenshot of it.
#include "ScoreServiceSettings.h"
#include "persist/ScoreService.h"
#include "ScoreServiceTestSupport.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace vc {
namespace {

using namespace vc::testing;

// The output arrives in pieces of at most 255 characters and is joined again. A popen that fails
// gives an empty string and the exit status is dropped, so the caller has to check the text
// itself.
std::string commandOutput(const std::string& command) {
    std::string out;
    if (std::FILE* pipe = ::popen(command.c_str(), "r")) {
        char chunk[256];
        while (std::fgets(chunk, sizeof chunk, pipe)) out += chunk;
        ::pclose(pipe);
    }
    return out;
}

TEST(ScorePageScreenshot, ShowsTheTableOnADarkPage) {
    if (std::system("command -v chromium > /dev/null 2>&1") != 0) GTEST_SKIP() << "chromium is not installed";
    TempDir dir;
    ScoredProcess service(dir.path() / "scores.sqlite3", dir.path() / "scored.log", VELMOR_SUBMISSION_KEY);
    ASSERT_TRUE(service.started());
    const std::pair<const char*, const char*> rows[] = {
        {"nova", "1284000"}, {"vex_7", "964500"}, {"kestrel", "731250"}, {"orbit-run", "402000"}, {"ann", "15500"},
    };
    // Each row has to be accepted before the browser starts, otherwise the page would be drawn
    // without it.
    for (const auto& [name, score] : rows) ASSERT_TRUE(ScoreService::write(name, score, service.endpoint()));

    const std::string shot = (dir.path() / "page.png").string();
    const std::string profile = (dir.path() / "chromium-profile").string();
    // A browser that hangs is ended after 120 seconds; timeout then exits with a nonzero status
    // and the assertion below prints the log.
    std::string command = "timeout 120 chromium --headless --disable-gpu --no-first-run --disable-background-networking"
                          " --disable-component-update --disable-sync --user-data-dir=" + profile;
    // Chromium refuses to start as root with its sandbox on.
    if (::geteuid() == 0) command += " --no-sandbox";
    command += " --screenshot=" + shot + " --window-size=1024,768 http://127.0.0.1:" +
               std::to_string(service.port()) + "/ > " + (dir.path() / "chromium.log").string() + " 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << readFile(dir.path() / "chromium.log");
    ASSERT_TRUE(std::filesystem::exists(shot));

    // Keep a copy to look at.
    std::filesystem::create_directories(VELMOR_BINARY_DIR "/screenshots");
    // Without overwrite_existing the copy would throw as soon as an earlier run had left its
    // picture there.
    std::filesystem::copy_file(shot, VELMOR_BINARY_DIR "/screenshots/score-page.png",
                               std::filesystem::copy_options::overwrite_existing);

    // Width, height, mean and spread of brightness (0..1): a dark page with something drawn on it.
    const std::string stats =
        commandOutput("identify -format '%w %h %[fx:mean] %[fx:standard_deviation]' " + shot);
    int width = 0, height = 0;
    double mean = 0, spread = 0;
    // If identify is missing, stats is empty and sscanf returns EOF instead of 4, so the zeros
    // above never reach the checks.
    ASSERT_EQ(std::sscanf(stats.c_str(), "%d %d %lf %lf", &width, &height, &mean, &spread), 4) << stats;
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 768);
    EXPECT_LT(mean, 0.35) << "a dark theme";
    // One flat colour has a spread of 0, so this fails for a page that is dark but empty.
    EXPECT_GT(spread, 0.03) << "not a blank picture";
}

} // namespace
} // namespace vc
