#pragma once
// The engine's B3D loader trusts a mesh file's chunk lengths: a file cut short or a chunk that
// claims more than its parent holds makes it loop for ever. Every mesh is checked here first.
namespace vc {

// True when the file is a B3D mesh whose every chunk, and every name in one, lies inside its
// parent chunk and the file, as far as the engine's loader reads them.
bool meshFileIsWellFormed(const char* path);

} // namespace vc
