/*
 * Hands out the build identity fixed when the program was compiled.
 */
#include "persist/BuildIdentity.h"

#include "BuildIdentityValue.h"

namespace vc {
const char* buildIdentity() { return VELMOR_BUILD_IDENTITY; }
} // namespace vc
