/*
 * Logs plays, stops and listener updates so that they can be inspected afterwards. Tracked plays
 * also get a handle that records its own volume changes and stop.
 */
#include "shell/RecordingSoundEngine.h"

namespace vc {

Sound* RecordingSoundEngine::play2D(const char* file, bool looped, bool /*startPaused*/, bool track) {
    const std::string name = file ? file : "";
    // Logged before the missing-file check, so a play of an unloadable file still counts; a null
    // file is logged under an empty name.
    plays.push_back({name, looped, track});
    if (!track) return nullptr;
    // Held by pointer, so handles given out earlier stay valid when the vector grows.
    sounds.push_back(std::make_unique<RecordedSound>(name, missingFiles.count(name) == 0));
    return sounds.back().get();
}

void RecordingSoundEngine::stopAllSounds() {
    ++stopAllCount;
    for (auto& sound : sounds) sound->stop();
}

void RecordingSoundEngine::setListenerPosition(const irr::core::vector3df& position,
                                               const irr::core::vector3df& /*lookDirection*/,
                                               const irr::core::vector3df& /*velocityPerSecond*/,
                                               const irr::core::vector3df& /*up*/) {
    ++listenerUpdates;
    listenerPosition = position;
}

std::vector<std::string> RecordingSoundEngine::effects() const {
    std::vector<std::string> files;
    for (const auto& play : plays)
        if (!play.tracked) files.push_back(play.file);
    return files;
}

} // namespace vc
