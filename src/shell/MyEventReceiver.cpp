#include "shell/MyEventReceiver.h"

namespace vc {

namespace {
bool inTable(int key) { return key >= 0 && key < MyEventReceiver::keyCount; }
} // namespace

MyEventReceiver::MyEventReceiver() {
    for (int i = 0; i < keyCount; ++i) {
        keyDown[i] = false;
        keyPressed[i] = false;
    }
}

bool MyEventReceiver::OnEvent(const irr::SEvent& event) {
    if (displayKeys.take(event)) return true;
    if (event.EventType != irr::EET_KEY_INPUT_EVENT) return false;
    const int key = static_cast<int>(event.KeyInput.Key);
    // KEY_KEY_CODES_COUNT (0xFF) has no slot; still a key event, so it counts as handled.
    if (inTable(key)) {
        keyDown[key] = event.KeyInput.PressedDown;
        keyPressed[key] = event.KeyInput.PressedDown;
    }
    return true;
}

irr::SEvent keyEvent(int key, bool down) {
    irr::SEvent event;
    event.EventType = irr::EET_KEY_INPUT_EVENT;
    event.KeyInput.Key = static_cast<irr::EKEY_CODE>(key);
    event.KeyInput.PressedDown = down;
    event.KeyInput.Char = 0;
    event.KeyInput.Shift = false;
    event.KeyInput.Control = false;
    return event;
}

bool MyEventReceiver::isKeyDown(int key) const { return inTable(key) && keyDown[key]; }

bool MyEventReceiver::isKeyPressed(int key) const { return inTable(key) && keyPressed[key]; }

void MyEventReceiver::restoreKey(int key, bool down, bool pressed) {
    if (!inTable(key)) return;
    keyDown[key] = down;
    keyPressed[key] = pressed;
}

void MyEventReceiver::clear() {
    for (int i = 0; i < keyCount; ++i) keyPressed[i] = false;
}

} // namespace vc
