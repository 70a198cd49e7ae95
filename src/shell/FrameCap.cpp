#include "shell/FrameCap.h"

#include "shell/DisplayRefresh.h"
#include "shell/FramePacer.h"
#include "shell/VerticalSync.h"
#include "stage/World.h"

namespace vc {

namespace {

// The cap held now. The display's refresh rate is read again when a change of the screen's size
// may have moved the window to another mode or monitor. Vertical sync is asked for with the cap,
// except for one the display cannot show (unlimited, or above its refresh rate), which it would
// otherwise hold to the display's rate.
int capNow(World& world) {
    // The window's own size: the driver's screen size is held at the 640 by 480 layout.
    const irr::core::dimension2du size = world.window.size;
    if (size != world.refreshReadForSize) {
        world.refreshReadForSize = size;
        world.displayRefreshHz = displayRefreshHz(world.driver);
    }
    const int cap = framesPerSecondCap(world.playerOptions.frameCap, world.displayRefreshHz);
    const int interval = cap == 0 || (world.displayRefreshHz > 0 && cap > world.displayRefreshHz) ? 0 : 1;
    if (interval != world.swapInterval) {
        world.swapInterval = interval;
        world.swapIntervalTaken = askSwapInterval(world.driver, interval);
    }
    // With the sync on at the display's own rate, the sync sets the rhythm: a sleep timed to a
    // slightly different clock would now and then miss a refresh and show a frame twice. The cap
    // then sits a little above the rate, and still holds near it should the driver ignore the sync.
    if (interval == 1 && world.swapIntervalTaken && cap == world.displayRefreshHz) return cap + cap / 50 + 1;
    return cap;
}

} // namespace

void waitForFrameCap(World& world) { world.framePacer.waitForNextFrame(capNow(world)); }

} // namespace vc
