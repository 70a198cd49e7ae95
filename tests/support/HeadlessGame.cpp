/*
 * Drives the game's own frame code without a window: the constructors fill a World with a NULL
 * device, scene and images, key calls post events through that device into the shared receiver,
 * and frame() or playFrame() runs the logic on a given time. Tapped keys are queued and released
 * only after that logic has run.
 */
#include "HeadlessGame.h"

#include "shell/GuiImages.h"
#include "persist/SaveFiles.h"
#include "shell/MainLoop.h"
#include "shell/Startup.h"
#include "shell/WorldScene.h"
#include "stage/PlayFrame.h"

#include <stdexcept>

namespace vctest {

HeadlessGame::HeadlessGame() : worldRecord(std::make_unique<vc::World>()) {
    makeDevice();
    vc::createWorldScene(*worldRecord);
    vc::createGuiImages(*worldRecord);
}

HeadlessGame::HeadlessGame(const GameStart& start) : worldRecord(std::make_unique<vc::World>()) {
    // Must come before loadSaveFiles() below; workingDir, being a member, is already the working
    // directory by now.
    for (const auto& [name, bytes] : start.saveFiles) writeFileBytes(workingDir.file(name), bytes);
    makeDevice();
    vc::World& w = *worldRecord;
    vc::createWorldScene(w);
    readableSaves = vc::loadSaveFiles(w);
    if (!readableSaves) return;
    vc::createGuiImages(w);
    vc::startMenuMusic(w);
}

void HeadlessGame::makeDevice() {
    vc::World& w = *worldRecord;
    irr::SIrrlichtCreationParameters params;
    params.DriverType = irr::video::EDT_NULL;
    params.WindowSize = irr::core::dimension2du(640, 480);
    params.Bits = 32;
    params.EventReceiver = &keys;
    w.device = irr::createDeviceEx(params);
    if (!w.device) throw std::runtime_error("no NULL device");
    w.device->getLogger()->setLogLevel(irr::ELL_NONE);
    w.driver = w.device->getVideoDriver();
    w.smgr = w.device->getSceneManager();
    w.guienv = w.device->getGUIEnvironment();
    w.soundEngine = &recorder;
    w.receiver = &keys;
}

HeadlessGame::~HeadlessGame() {
    // Runs before the members are destroyed, so the device is released while the key receiver it
    // points to still exists.
    if (worldRecord->device) worldRecord->device->drop();
}


void HeadlessGame::keyDown(int key) { worldRecord->device->postEventFromUser(vc::keyEvent(key, true)); }

void HeadlessGame::keyUp(int key) { worldRecord->device->postEventFromUser(vc::keyEvent(key, false)); }

void HeadlessGame::tap(int key) {
    keyDown(key);
    // Holds eight taps per frame; a ninth key would stay down until keyUp().
    if (tappedCount < 8) tapped[tappedCount++] = key;
}

void HeadlessGame::releaseTapped() {
    for (int i = 0; i < tappedCount; ++i) keyUp(tapped[i]);
    tappedCount = 0;
}

void HeadlessGame::frame(int frameTimeMs) {
    vc::World& w = *worldRecord;
    w.frameTime = frameTimeMs;
    vc::runFrameSteps(w);
    releaseTapped();
}

void HeadlessGame::frames(int count, int frameTimeMs) {
    for (int i = 0; i < count; ++i) frame(frameTimeMs);
}

void HeadlessGame::playFrame(int frameTimeMs) {
    vc::World& w = *worldRecord;
    w.frameTime = frameTimeMs;
    w.frameRate = w.frameRateCounter.reading();
    vc::playStep(w);
    // Presses are cleared only after playStep() has had its chance to read them.
    keys.clear();
    releaseTapped();
}

} // namespace vctest
