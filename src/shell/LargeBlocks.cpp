#include "shell/LargeBlocks.h"

#include <malloc.h>

namespace vc {

namespace {
// glibc's own starting threshold; setting it, even to this, stops it from rising.
constexpr int largeBlockBytes = 128 * 1024;
} // namespace

void giveLargeBlocksTheirOwnMappings() { mallopt(M_MMAP_THRESHOLD, largeBlockBytes); }

} // namespace vc
