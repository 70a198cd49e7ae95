/*
 * Decides which keys and buttons an action may take, and gives actions and inputs their display
 * text. validBindings first puts each slot through bindableKey and bindablePadInput, then looks
 * for duplicates within each list. The naming functions read constant tables and write into the
 * caller's buffer, falling back to a number for a code without a name, so no state is kept between
 * calls.
 */
#include "shell/GameActions.h"

#include <cwchar>

namespace vc {

namespace {

// Slots of the receiver's tables: key codes 1 to 254.
constexpr int firstKeyCode = 1, lastKeyCode = 254;

// Compares each pair once, at most 21 comparisons for the seven actions.
bool distinct(const ActionInputs& values) {
    for (std::size_t i = 0; i < values.size(); ++i)
        for (std::size_t j = i + 1; j < values.size(); ++j)
            if (values[i] == values[j]) return false;
    return true;
}

struct NamedKey {
    int key;
    const wchar_t* name;
};

// The engine's codes of the keys a player is likely to choose; others are shown by number.
const NamedKey keyNames[] = {
    {0x08, L"BACKSPACE"}, {0x09, L"TAB"},        {0x0D, L"ENTER"},     {0x10, L"SHIFT"},      {0x11, L"CTRL"},
    {0x12, L"ALT"},       {0x13, L"PAUSE"},      {0x14, L"CAPS LOCK"}, {0x1B, L"ESCAPE"},     {0x20, L"SPACE"},
    {0x21, L"PAGE UP"},   {0x22, L"PAGE DOWN"},  {0x23, L"END"},       {0x24, L"HOME"},       {0x25, L"LEFT"},
    {0x26, L"UP"},        {0x27, L"RIGHT"},      {0x28, L"DOWN"},      {0x2D, L"INSERT"},     {0x2E, L"DELETE"},
    {0x5B, L"LEFT SUPER"}, {0x5C, L"RIGHT SUPER"}, {0x5D, L"MENU"},    {0x6A, L"NUM *"},      {0x6B, L"NUM +"},
    {0x6D, L"NUM -"},     {0x6E, L"NUM ."},      {0x6F, L"NUM /"},     {0x90, L"NUM LOCK"},   {0x91, L"SCROLL LOCK"},
    {0xA0, L"LEFT SHIFT"}, {0xA1, L"RIGHT SHIFT"}, {0xA2, L"LEFT CTRL"}, {0xA3, L"RIGHT CTRL"}, {0xA4, L"LEFT ALT"},
    {0xA5, L"RIGHT ALT"}, {0xBA, L";"},          {0xBB, L"+"},         {0xBC, L","},          {0xBD, L"-"},
    {0xBE, L"."},         {0xBF, L"/"},          {0xC0, L"`"},         {0xDB, L"["},          {0xDC, L"\\"},
    {0xDD, L"]"},         {0xDE, L"'"},
};

// Indexed by PadInput value, so the order must follow that enum. An entry left out at the end
// would be a null pointer, which padInputName would hand to swprintf.
const wchar_t* const padNames[padInputCount] = {
    L"A",          L"B",          L"X",         L"Y",         L"BACK",      L"GUIDE",      L"START",      L"LEFT STICK",
    L"RIGHT STICK", L"LB",        L"RB",        L"D-PAD UP",  L"D-PAD DOWN", L"D-PAD LEFT", L"D-PAD RIGHT", L"MISC",
    L"PADDLE 1",   L"PADDLE 2",   L"PADDLE 3",  L"PADDLE 4",  L"TOUCHPAD",  L"LT",         L"RT",
};

// Indexed by GameAction value, in the enum's order.
const wchar_t* const actionNames[gameActionCount] = {L"LEFT",  L"UP",    L"RIGHT",  L"DOWN",
                                                      L"FIRE",  L"PAUSE", L"GIVE UP"};

} // namespace

bool operator==(const KeyBindings& a, const KeyBindings& b) { return a.keyboard == b.keyboard && a.gamepad == b.gamepad; }

bool bindableKey(int key) {
    if (key < firstKeyCode || key > lastKeyCode) return false;
    for (int reserved : reservedKeys)
        if (key == reserved) return false;
    return true;
}

bool bindablePadInput(int input) { return input >= 0 && input < padInputCount && input != padBackOut; }

bool validBindings(const KeyBindings& bindings) {
    for (int i = 0; i < gameActionCount; ++i)
        if (!bindableKey(bindings.keyboard[i]) || !bindablePadInput(bindings.gamepad[i])) return false;
    // Keys and pad inputs are numbered separately, so each list is checked by itself: key code 11
    // and pad input 11 may both be bound.
    return distinct(bindings.keyboard) && distinct(bindings.gamepad);
}

// A number outside the actions gives an empty string, never null, so the result can be printed
// unchecked.
const wchar_t* actionName(int action) {
    return action >= 0 && action < gameActionCount ? actionNames[action] : L"";
}

void keyName(int key, wchar_t* out, int size) {
    // The size counts wide characters, the terminator included; with no room even for that, out is
    // left untouched.
    if (size <= 0) return;
    for (const NamedKey& named : keyNames)
        if (named.key == key) {
            std::swprintf(out, static_cast<std::size_t>(size), L"%ls", named.name);
            return;
        }
    // Digit and letter codes equal their characters, so they print as they are. The ranges below
    // are turned into numbers: 0x65 gives "NUM 5" and 0x7A gives "F11".
    if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z'))
        std::swprintf(out, static_cast<std::size_t>(size), L"%lc", static_cast<wchar_t>(key));
    else if (key >= 0x60 && key <= 0x69)
        std::swprintf(out, static_cast<std::size_t>(size), L"NUM %d", key - 0x60);
    else if (key >= 0x70 && key <= 0x87)
        std::swprintf(out, static_cast<std::size_t>(size), L"F%d", key - 0x70 + 1);
    else
        std::swprintf(out, static_cast<std::size_t>(size), L"KEY %d", key);
}

// Inputs that cannot be bound still get their name, such as "B" for padBackOut; 23, one past the
// table, gives "BUTTON 23".
void padInputName(int input, wchar_t* out, int size) {
    if (size <= 0) return;
    if (input >= 0 && input < padInputCount)
        std::swprintf(out, static_cast<std::size_t>(size), L"%ls", padNames[input]);
    else
        std::swprintf(out, static_cast<std::size_t>(size), L"BUTTON %d", input);
}

} // namespace vc
