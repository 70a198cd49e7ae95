// The real game, started as a player starts it (window, OpenGL, SDL's sound layer), with a
// gamepad plugged in once its menu runs: one of SDL's virtual joysticks, pressed from here frame
// by frame. It walks the menu, the settings and the options, binds fire to Y, plays a stage,
// pauses and gives up, enters a name and comes back to the menu, all with the gamepad alone, and
// has the options screen, the flight and the name entry photographed. Exit status 0 when every step did what it must;
// otherwise it says which step failed.
//
// Usage: velmor-gamepad-probe SHOTS_DIR   (run in a game folder)
#include "persist/GameOverScreen.h"
#include "persist/PlayerOptions.h"
#include "shell/GameActions.h"
#include "shell/MainLoop.h"
#include "shell/OptionsScreen.h"
#include "shell/Startup.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {

vc::Game* game = nullptr;
SDL_Joystick* pad = nullptr;
std::string shots;

vc::World& world() { return game->world(); }

[[noreturn]] void failed(const std::string& step) {
    std::cerr << "gamepad probe: " << step << '\n';
    std::exit(1);
}

void frame() {
    if (!world().device->run()) failed("the window closed");
    vc::runFrame(world());
    if (world().quitRequested) failed("the game quit");
}

void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
}

// Pressed for two frames, released for two: as a thumb would, at any frame rate.
void press(int button) {
    SDL_JoystickSetVirtualButton(pad, button, 1);
    frames(2);
    SDL_JoystickSetVirtualButton(pad, button, 0);
    frames(2);
}

void pressTimes(int button, int n) {
    for (int i = 0; i < n; ++i) press(button);
}

void expectState(vc::GameState state, const std::string& step) {
    if (world().gameState != state) failed(step + ": in state " + std::to_string(static_cast<int>(world().gameState)));
}

void until(vc::GameState state, int maxFrames, const std::string& step) {
    for (int i = 0; i < maxFrames && world().gameState != state; ++i) frame();
    expectState(state, step);
}

bool exists(const std::string& path) { return std::ifstream(path).good(); }

// The screen as X shows it is photographed by the test's script: the probe says it is ready and
// goes on drawing the same screen until the picture is taken.
void screenshot(const char* name) {
    const std::string ready = shots + "/" + name + ".ready", taken = shots + "/" + name + ".taken";
    std::ofstream(ready) << name << '\n';
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!exists(taken) && std::chrono::steady_clock::now() < giveUp) frame();
    if (!exists(taken)) failed(std::string("the screenshot ") + name + " was never taken");
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: velmor-gamepad-probe SHOTS_DIR\n";
        return 2;
    }
    shots = argv[1];
    vc::StartupOptions options;
    options.drivers = {irr::video::EDT_OPENGL};
    vc::Game theGame(options);
    game = &theGame;
    std::istringstream console("n\n");
    std::ostringstream out;
    if (!theGame.start(console, out)) failed("start-up failed");
    if (!world().gamepads) failed("SDL's game controllers did not start");

    // Plugged in while the menu fades in.
    frames(5);
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                SDL_CONTROLLER_BUTTON_MAX, 0);
    if (index < 0) failed(std::string("no virtual joystick: ") + SDL_GetError());
    pad = SDL_JoystickOpen(index);
    frames(2);
    if (world().gamepads->connected() != 1) failed("the plugged-in pad was not taken");
    while (world().fade < 127) frame();

    press(vc::PadDpadDown);
    press(vc::PadA);
    expectState(vc::GameState::Settings, "A on the settings item");
    pressTimes(vc::PadDpadDown, 3);
    press(vc::PadA);
    expectState(vc::GameState::Options, "A on the options row");
    while (world().optionsCursor < vc::FirstBindingRow + vc::Fire) press(vc::PadDpadDown);
    press(vc::PadDpadRight);
    press(vc::PadA);
    press(vc::PadY);
    if (world().playerOptions.keys.gamepad[vc::Fire] != vc::PadY) failed("fire was not bound to Y");
    press(vc::PadDpadDown);
    press(vc::PadY);
    press(vc::PadY); // taken by fire: refused
    if (world().optionsMessage != vc::ButtonInUseMessage) failed("Y for pause was not refused");
    frames(3);
    screenshot("options");
    press(vc::PadB);
    expectState(vc::GameState::Settings, "B out of the options");
    press(vc::PadB);
    expectState(vc::GameState::Menu, "B out of the settings");

    press(vc::PadDpadUp);
    press(vc::PadY); // fire chooses: start
    until(vc::GameState::Play, 5000, "a game starts");
    frames(30);
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, -30000);
    SDL_JoystickSetVirtualButton(pad, vc::PadY, 1);
    frames(40);
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 0);
    SDL_JoystickSetVirtualButton(pad, vc::PadY, 0);
    frames(2);
    if (world().statBulletsShot == 0) failed("Y held fired nothing");
    screenshot("flight");
    press(vc::PadBack);
    if (world().health <= 0) failed("one press of back gave up");
    press(vc::PadStart);
    if (!world().paused) failed("start did not pause");
    press(vc::PadBack);
    if (world().health > 0) failed("back in the pause did not give up");
    until(vc::GameState::GameOver, 20000, "the game is over");

    world().nameCursor = 0;
    pressTimes(vc::PadDpadLeft, 4); // "g"
    press(vc::PadY);
    press(vc::PadDpadDown);         // "q"
    press(vc::PadY);
    press(vc::PadY);
    press(vc::PadB);                // deletes one
    if (std::string(world().playerName) != "gq") failed("the name is " + std::string(world().playerName));
    frames(3);
    screenshot("name_entry");
    pressTimes(vc::PadDpadDown, 2);  // "_"
    pressTimes(vc::PadDpadRight, 3); // OK
    if (world().nameCursor != vc::okCell) failed("the d-pad did not reach OK");
    press(vc::PadY);
    expectState(vc::GameState::Menu, "Y on OK");

    std::ifstream optionsFile("options");
    std::stringstream saved;
    saved << optionsFile.rdbuf();
    if (vc::playerOptionsFrom(saved.str()).keys.gamepad[vc::Fire] != vc::PadY) failed("the options file lost fire on Y");
    SDL_JoystickClose(pad);
    SDL_JoystickDetachVirtual(0);
    frames(2);
    if (world().gamepads->connected() != 0) failed("the unplugged pad is still there");
    std::cout << "gamepad probe: every step passed\n";
    return 0;
}
