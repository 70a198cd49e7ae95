/*
 * Runs the game on the standard streams, returning its exit code.
 */
#include "shell/Startup.h"

#include <iostream>

int main() { return vc::runGame(std::cin, std::cout); }
