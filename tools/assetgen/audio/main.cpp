// velmor-assetgen-audio <resources folder>: writes every sound effect and music track.
#include "AudioFiles.h"
#include "Effects.h"
#include "OutputFile.h"
#include "Songs.h"

#include <cstdio>
#include <exception>
#include <string>

namespace {

// Applies to the three looping songs; the finish jingle passes its own bit rate in main.
constexpr int musicKilobitsPerSecond = 160;

void writeEffect(const std::string& folder, const char* name, const audiogen::Stereo& sound) {
    assetkit::writeFileIfChanged(folder + "/" + name, audiogen::encodeWav(sound, false));
}

void writeMusic(const std::string& folder, const char* name, const audiogen::Score& score) {
    // Music is rendered as a loop, then mastered in place before encoding. The effects skip
    // mastering and are written as their generators return them.
    audiogen::Stereo audio = audiogen::renderLoop(score);
    audiogen::master(audio, 0.84f, 1.2f);
    assetkit::writeFileIfChanged(folder + "/" + name, audiogen::encodeMp3(audio, musicKilobitsPerSecond, true));
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <resources folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    // The first exception ends the run with exit code 1, and files written before it stay in
    // place. Wrong usage returns 2, so a calling script can tell the two apart.
    try {
        writeEffect(folder, "beep.wav", audiogen::menuChoiceBeep());
        writeEffect(folder, "beep2.wav", audiogen::cursorStepBeep());
        writeEffect(folder, "shoot.wav", audiogen::laserVolley());
        writeEffect(folder, "explo.wav", audiogen::shipExplosion());
        writeEffect(folder, "flare.wav", audiogen::hitFlare());

        // The jingle plays through once, so it uses renderOnce in place of renderLoop and passes
        // false where writeMusic passes true to the encoder.
        audiogen::Stereo jingle = audiogen::renderOnce(audiogen::finishJingle(), 1.0);
        audiogen::master(jingle, 0.8f, 1.0f);
        assetkit::writeFileIfChanged(folder + "/finish.mp3", audiogen::encodeMp3(jingle, 160, false));

        writeMusic(folder, "Defenestration.mp3", audiogen::menuSong());
        writeMusic(folder, "Redistributable_Framework.mp3", audiogen::stageSong());
        writeMusic(folder, "Get_In_The_Car.mp3", audiogen::bossSong());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "velmor-assetgen-audio: %s\n", error.what());
        return 1;
    }
    return 0;
}
