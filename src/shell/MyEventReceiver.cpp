/*
 * Turns keyboard events and gamepad input into the held and pressed tables that the game polls. A
 * keyboard event goes first to the display keys, then to a waiting capture, then to text entry,
 * and last through the bindings into setEntry; a stage that takes it hides it from those after it.
 * Gamepad input skips these stages and enters at padEvent. The caller has to run clear() between
 * frames, or old presses and typed characters are still there at the next poll.
 */
#include "shell/MyEventReceiver.h"

namespace vc {

namespace {

bool inTable(int key) { return key >= 0 && key < MyEventReceiver::keyCount; }

bool isActionKey(int key) {
    for (int code : actionKey)
        if (code == key) return true;
    return false;
}

bool isMove(int action) { return action >= MoveLeft && action <= MoveDown; }

} // namespace

MyEventReceiver::MyEventReceiver() {
    for (int i = 0; i < keyCount; ++i) {
        holders[i] = 0;
        keyPressed[i] = false;
    }
    setBindings(KeyBindings{});
}

void MyEventReceiver::setBindings(const KeyBindings& bindings) {
    // Wiping first makes the keys of the previous bindings lose their action. If two actions name
    // one key, the later action takes it.
    for (signed char& action : keyAction) action = -1;
    for (int action = 0; action < gameActionCount; ++action) {
        const int key = bindings.keyboard[action];
        if (inTable(key)) keyAction[key] = static_cast<signed char>(action);
    }
    fireKey = bindings.keyboard[Fire];
}

void MyEventReceiver::setEntry(int key, bool down, unsigned source) {
    if (!inTable(key)) return;
    if (down) {
        // Each source has its own bit: with keyboard (1) and pad button (2) both down the value is
        // 3, and releasing the keyboard leaves 2, so the key stays held.
        holders[key] = static_cast<unsigned char>(holders[key] | source);
        keyPressed[key] = true;
    } else {
        holders[key] = static_cast<unsigned char>(holders[key] & ~source);
        if (holders[key] == 0) keyPressed[key] = false;
    }
}

bool MyEventReceiver::typeCharacter(int key, wchar_t character) {
    const char c = nameCharacter(key, character);
    if (c == 0) return false;
    // At first, and after an arrow, the fire key takes the grid's cell as it always did.
    if (key == fireKey && !typedLast) return false;
    typedLast = true;
    // A character past the capacity is dropped, yet the key still counts as typed and does not
    // act.
    if (typedLength < typedCapacity) {
        typed[typedLength++] = c;
        typed[typedLength] = 0;
    }
    return true;
}

bool MyEventReceiver::OnEvent(const irr::SEvent& event) {
    if (displayKeys.take(event)) return true;
    if (event.EventType != irr::EET_KEY_INPUT_EVENT) return false;
    const int key = static_cast<int>(event.KeyInput.Key);
    const bool down = event.KeyInput.PressedDown;
    // KEY_KEY_CODES_COUNT (0xFF) has no slot; still a key event, so it counts as handled.
    if (!inTable(key)) return true;
    // The capture takes the raw key code, before any binding translates it.
    if (down && capture) {
        captured = key;
        capture = false;
        return true;
    }
    if (down && typing) {
        if (typeCharacter(key, event.KeyInput.Char)) return true;
        // Backspace counts as typing, so the fire key types next, but it still goes on to the
        // tables below.
        if (key == keyBackspace) typedLast = true;
    }
    const int action = keyAction[key];
    if (action >= 0) {
        if (down && isMove(action)) typedLast = false;
        setEntry(actionKey[action], down, keyboardSource);
    } else if (!isActionKey(key)) {
        setEntry(key, down, keyboardSource);
    }
    return true;
}

void MyEventReceiver::padEvent(int key, bool down, unsigned source) {
    if (down && key >= KeyLeft && key <= KeyDown) typedLast = false;
    setEntry(key, down, source);
}

void MyEventReceiver::setTextEntry(bool on) {
    // Repeating the current state must not reset typedLast, or the fire key would stop typing.
    if (on == typing) return;
    typing = on;
    typedLast = false;
}

void MyEventReceiver::captureNextKey() {
    capture = true;
    captured = -1;
}

void MyEventReceiver::stopCapture() {
    capture = false;
    captured = -1;
}

char nameCharacter(int key, wchar_t character) {
    if (character >= L'a' && character <= L'z') return static_cast<char>(character);
    if (character >= L'A' && character <= L'Z') return static_cast<char>(character - L'A' + L'a');
    if ((character >= L'0' && character <= L'9') || character == L'_' || character == L'-')
        return static_cast<char>(character);
    // A character outside the name set gives nothing, even when its key code is a letter's.
    if (character != 0) return 0;
    // Without a character (a key posted by a test or a tool), the letter and digit keys by code.
    if (key >= 'A' && key <= 'Z') return static_cast<char>(key - 'A' + 'a');
    if (key >= '0' && key <= '9') return static_cast<char>(key);
    return 0;
}

irr::SEvent keyEvent(int key, bool down) { return typedKeyEvent(key, 0, down); }

irr::SEvent typedKeyEvent(int key, wchar_t character, bool down) {
    irr::SEvent event;
    event.EventType = irr::EET_KEY_INPUT_EVENT;
    event.KeyInput.Key = static_cast<irr::EKEY_CODE>(key);
    event.KeyInput.PressedDown = down;
    event.KeyInput.Char = character;
    event.KeyInput.Shift = false;
    event.KeyInput.Control = false;
    return event;
}

bool MyEventReceiver::isKeyDown(int key) const { return inTable(key) && holders[key] != 0; }

bool MyEventReceiver::isKeyPressed(int key) const { return inTable(key) && keyPressed[key]; }

void MyEventReceiver::restoreKey(int key, bool down, bool pressed) {
    if (!inTable(key)) return;
    holders[key] = down ? keyboardSource : 0;
    keyPressed[key] = pressed;
}

void MyEventReceiver::clear() {
    // holders stays as it is, so a key held across frames is still down.
    for (int i = 0; i < keyCount; ++i) keyPressed[i] = false;
    typedLength = 0;
    typed[0] = 0;
}

} // namespace vc
