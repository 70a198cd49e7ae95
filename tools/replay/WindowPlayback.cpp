#include "WindowPlayback.h"

namespace vctool {
int playInWindow(const vc::Replay&) { return 1; }
} // namespace vctool
