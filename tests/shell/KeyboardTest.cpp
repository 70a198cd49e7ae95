/*
 * Sends key events through a headless game, and one mouse event straight to a receiver, to pin
 * down two views of a key: pressed, which a frame uses up, and down, which lasts until release.
 */
#include "HeadlessGame.h"

#include <gtest/gtest.h>

namespace {

using vc::KeyLeft;
using vc::KeyX;

TEST(Keyboard, PressLastsOneFrameWhileHoldLasts) {
    vctest::HeadlessGame game;
    auto& keys = game.receiver();
    game.keyDown(KeyX);
    EXPECT_TRUE(keys.isKeyPressed(KeyX));
    EXPECT_TRUE(keys.isKeyDown(KeyX));
    game.frame(16);
    EXPECT_FALSE(keys.isKeyPressed(KeyX));
    EXPECT_TRUE(keys.isKeyDown(KeyX));
    // A repeated key-down from the window system counts as a new press.
    game.keyDown(KeyX);
    EXPECT_TRUE(keys.isKeyPressed(KeyX));
}

TEST(Keyboard, DownAndUpBetweenFramesLeavesNothing) {
    vctest::HeadlessGame game;
    game.keyDown(KeyLeft);
    // The release takes back the press as well, before a frame could see it.
    game.keyUp(KeyLeft);
    EXPECT_FALSE(game.receiver().isKeyPressed(KeyLeft));
    EXPECT_FALSE(game.receiver().isKeyDown(KeyLeft));
}

TEST(Keyboard, MouseEventIsNotHandled) {
    vc::MyEventReceiver receiver;
    irr::SEvent event;
    event.EventType = irr::EET_MOUSE_INPUT_EVENT;
    event.MouseInput.Event = irr::EMIE_LMOUSE_PRESSED_DOWN;
    EXPECT_FALSE(receiver.OnEvent(event));
    // Mouse and key data share a union in irr::SEvent, so a misread event could mark any key.
    for (int key = 0; key < vc::MyEventReceiver::keyCount; ++key) {
        EXPECT_FALSE(receiver.isKeyDown(key));
        EXPECT_FALSE(receiver.isKeyPressed(key));
    }
}

} // namespace
