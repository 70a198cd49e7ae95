// The online table reply from hostile bytes: explode and contains over any bytes, and the
// highscore screen's layout of whatever pieces the reply breaks into, with the game's font.
//
// Input: byte 0 picks the scroll position (0..127, as far as the screen lets the player go),
// byte 1 the length of a pattern for contains, taken from the bytes after it; all bytes after
// the first two are the reply.
#include "FuzzSupport.h"

#include "persist/ScoreProtocol.h"
#include "persist/ScoreService.h"
#include "screens/HighscoreScreen.h"

#include <irrlicht.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace {

// The screen measures texts with the game's own font when VELMOR_FUZZ_FONT names it (the
// built "resources/font.png"), else with the engine's built-in one; a NULL device is enough.
irr::gui::IGUIFont* screenFont() {
    static irr::IrrlichtDevice* device = nullptr;
    static irr::gui::IGUIFont* font = nullptr;
    if (!device) {
        irr::SIrrlichtCreationParameters parameters;
        parameters.DriverType = irr::video::EDT_NULL;
        parameters.LoggingLevel = irr::ELL_NONE;
        device = irr::createDeviceEx(parameters);
        VCFUZZ_CHECK(device != nullptr);
        const char* path = std::getenv("VELMOR_FUZZ_FONT");
        if (path && *path) font = device->getGUIEnvironment()->getFont(path);
        if (!font) font = device->getGUIEnvironment()->getBuiltInFont();
    }
    return font;
}

void checkExplode(std::string_view text) {
    const auto pieces = vc::ScoreService::explode('@', text);
    std::size_t separators = 0;
    for (char c : text) separators += c == '@';
    VCFUZZ_CHECK(pieces.size() == separators + 1);
    std::string joined;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0) joined += '@';
        joined += pieces[i];
    }
    VCFUZZ_CHECK(joined == text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const int scroll = data[0] % 128;
    const std::string_view reply(reinterpret_cast<const char*>(data + 2), size - 2);
    const std::size_t patternLength = data[1] < reply.size() ? data[1] : reply.size();

    checkExplode(reply);
    const std::string_view pattern = reply.substr(0, patternLength);
    VCFUZZ_CHECK(vc::ScoreService::contains(pattern, reply));
    VCFUZZ_CHECK(vc::ScoreService::contains(vc::scoreAcceptedWord, reply) ==
                 (reply.find(vc::scoreAcceptedWord) != std::string_view::npos));

    // As the screen gets it: the reply NUL-terminated in its buffer, cut to the buffer, exploded.
    const auto world = std::make_unique<vc::World>();
    world->font = screenFont();
    const std::size_t kept = reply.size() < sizeof world->onlineReply - 1 ? reply.size() : sizeof world->onlineReply - 1;
    std::memcpy(world->onlineReply, reply.data(), kept);
    world->onlineReply[kept] = '\0';
    world->onlineFetched = true;
    world->onlineOk = true;
    world->onlinePieces = vc::ScoreService::explode('@', world->onlineReply);
    world->onlineScroll = static_cast<std::int8_t>(scroll);

    static vc::ScreenTextList texts;
    vc::layoutHighscores(*world, texts);
    VCFUZZ_CHECK(texts.size() <= vc::ScreenTextList::capacity);
    VCFUZZ_CHECK(world->onlineRows >= 0);
    for (int i = 0; i < texts.size(); ++i) {
        const wchar_t* text = texts[i].text;
        VCFUZZ_CHECK(wcsnlen(text, sizeof texts[i].text / sizeof(wchar_t)) < sizeof texts[i].text / sizeof(wchar_t));
    }

    // The raw bytes, embedded NULs and all, laid out the same way.
    world->onlinePieces = vc::ScoreService::explode('@', reply);
    vc::layoutHighscores(*world, texts);
    return 0;
}
