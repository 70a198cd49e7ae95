#pragma once
// Pictures and meshes come and go with their screens and stages, and each picture's buffers (the
// engine's copy and the driver's, a megabyte or more each) must go back to the system when they
// are let go. glibc raises its threshold for giving a block a mapping of its own to the largest
// block freed so far; after the first picture goes, the next ones would come from the heap and
// leave holes there that stay resident.
namespace vc {

// Keeps the threshold where glibc starts it, for the rest of the process, and up to 32 MiB free
// at the top of the heap for the next frames.
void giveLargeBlocksTheirOwnMappings();
// Gives the system back the free pages of the heap, when a stage or a screen has let its pictures
// and meshes go: what the stage or screen before freed there is not needed by the next.
void giveFreedPagesBack();

} // namespace vc
