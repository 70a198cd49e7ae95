#include "shell/LargeBlocks.h"

#include <malloc.h>

namespace vc {

namespace {
// glibc's own starting threshold; setting it, even to this, stops it from rising.
constexpr int largeBlockBytes = 128 * 1024;
// With the threshold fixed, glibc would also give back the top of the heap whenever 128 KiB of it
// are free: what a frame allocates and frees there would go to the system and be faulted back in
// every frame. The renderer's blocks for one frame of the densest waves come to some 10 MB; with
// 4 MiB kept, that frame spent a third of its time in page faults. The pages kept were in use in
// the frame before, so the peak stays where it was.
constexpr int keptHeapTopBytes = 32 * 1024 * 1024;
} // namespace

void giveFreedPagesBack() { malloc_trim(0); }

void giveLargeBlocksTheirOwnMappings() {
    mallopt(M_MMAP_THRESHOLD, largeBlockBytes);
    mallopt(M_TRIM_THRESHOLD, keptHeapTopBytes);
}

} // namespace vc
