#pragma once
// The identity of this build: version, commit and compiler. A replay is only re-played by the
// build that recorded it, since another build's logic may score the same inputs differently.
namespace vc {
const char* buildIdentity();
} // namespace vc
