// Draws the game's scene with a chosen set of stage sky boxes shown, on the OpenGL driver, for a
// few seconds, so the window can be photographed: the last stage given has its sky as play shows
// it, the boxes of the others are shown under it, and the last one must be what is seen.
// Usage: velmor-skybox-probe STAGE...
#include "shell/StageSkies.h"
#include "shell/WorldScene.h"
#include "stage/World.h"

#include <cstdlib>
#include <memory>

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    irr::SIrrlichtCreationParameters params;
    params.DriverType = irr::video::EDT_OPENGL;
    params.WindowSize = irr::core::dimension2du(640, 480);
    params.Bits = 32;
    params.LoggingLevel = irr::ELL_NONE;
    irr::IrrlichtDevice* device = irr::createDeviceEx(params);
    if (!device) return 1;
    device->setWindowCaption(L"Velmor sky probe");

    auto world = std::make_unique<vc::World>();
    world->device = device;
    world->driver = device->getVideoDriver();
    world->smgr = device->getSceneManager();
    world->guienv = device->getGUIEnvironment();
    vc::createWorldScene(*world);
    vc::showStageSky(*world, std::atoi(argv[argc - 1]));
    for (int i = 1; i < argc - 1; ++i) {
        const int stage = std::atoi(argv[i]);
        if (stage >= 1 && stage <= vc::stageCount) world->skyBox[stage - 1]->setVisible(true);
    }
    // Where the camera looks while the ship waits at its start place.
    world->camera->setTarget(irr::core::vector3df(0, 2.0f / 30, -1));

    const irr::u32 end = device->getTimer()->getRealTime() + 10000;
    while (device->run() && device->getTimer()->getRealTime() < end) {
        world->driver->beginScene(true, true, irr::video::SColor(255, 0, 0, 0));
        world->smgr->drawAll();
        world->driver->endScene();
    }
    device->drop();
    return 0;
}
