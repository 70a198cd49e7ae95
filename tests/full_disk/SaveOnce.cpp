// Saves one new game over the earlier saves in the folder given, as a game's end does: the
// program the write-failure shim is preloaded into.
#include "PlayedGameSaves.h"

#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 2 || ::chdir(argv[1]) != 0) return 2;
    return vcdisk::saveNewGame() ? 0 : 4;
}
