// The space station of stage 5: a core and two parts drawn at one place. It descends into the
// field, then runs one long scripted cycle over and over (lift, sway and fire, core spin, drop,
// sway and fire low, core spin) until it is destroyed.
#include "bosses/Station.h"

#include "bosses/BossFramework.h"
#include "math/MathLib.h"
#include "stage/GameRules.h"

#include <initializer_list>

namespace vc {

namespace {

using irr::core::vector3df;
using irr::scene::IAnimatedMeshSceneNode;

// The station's one fight phase, between arriving and destroyed.
constexpr std::uint8_t stationCycling = 2;

// Every vertical move (descent, lift, drop) runs at this speed, in units per ms.
constexpr double climbRate = 0.00375;
constexpr float liftedY = 1.5f;
constexpr float droppedY = -6.0f;

// The cycle clock (bossTimer) counts 16 ms units. A window holds from <= T < to.
struct CycleWindow {
    double from, to;
};

// The parts spin up from rest to their top rate (degrees per unit) over 100 units.
constexpr double partSpinFrom = 90;
constexpr double partSpinRamp = 25; // units per degree-per-unit gained
constexpr double partSpinTop = 4;

constexpr CycleWindow liftWindow{120, 500};
constexpr CycleWindow dropWindow{3000, 3200};

constexpr CycleWindow swayWindows[] = {{400, 3000}, {3400, 6200}};

// The core spins up from its window's start, runs at full rate, slows to rest over its last 300
// units, and in the last 150 settles on a diagonal it passes within 3 degrees of.
constexpr CycleWindow coreSpinWindows[] = {{800, 3000}, {3800, 6200}};
constexpr double coreSpinRamp = 100; // units per degree-per-unit gained or lost
constexpr double coreSpinTop = 3;
constexpr double coreSlowing = 300;
constexpr double coreSettling = 150;
constexpr int diagonals[] = {45, 135, 225, 315};
constexpr int settleWithin = 3;

// A core crossing the middle in these windows (ends included) is put back on x 0; from the
// second one's start that also restarts the cycle, as does reaching the cycle's end.
constexpr CycleWindow recentreWindows[] = {{2900, 3000}, {6100, 6200}};
constexpr double restartFrom = recentreWindows[1].from;
constexpr double cycleEnd = recentreWindows[1].to;
constexpr double centreWithin = 0.1;

constexpr CycleWindow fireWindows[] = {{300, 3000}, {3200, 6200}};
// Single shots in these (ends included), three abreast otherwise.
constexpr CycleWindow singleShotWindows[] = {{0, 600}, {3200, 3400}};
constexpr float volleySpread = 1.8f;
constexpr float volleyAhead = 6;
constexpr double volleyCooldown = 22.5;
constexpr double firstVolleyWait = 20;

// The hit shape: two core spheres one above the other, then four arms of eight spheres each,
// the arms 90 degrees apart and turning with the core; the first arm points toward -x at rc 0.
constexpr float coreRadius = 5;
constexpr float coreSphereHeights[] = {-1, 1};
constexpr int armCount = 4;
constexpr double armSpacing = 90;
constexpr float armRadius = 3;
struct ArmSphere {
    double reach;
    float height;
};
constexpr ArmSphere armSpheres[] = {{5, 0}, {8, 0}, {11, 0}, {14, 0}, {13, -3}, {13, 3}, {12, -5}, {12, 5}};
constexpr int hitSphereCount = 2 + armCount * 8;
static_assert(sizeof(armSpheres) / sizeof(armSpheres[0]) == 8, "eight spheres per arm");

// Wreck blasts go off in a box around the sinking core, this far to either side.
constexpr double wreckSpreadX = 2;
constexpr double wreckSpreadY = 4;
constexpr double wreckSpreadZ = 2;

bool within(const CycleWindow& window, double t) { return t >= window.from && t < window.to; }
bool withinClosed(const CycleWindow& window, double t) { return t >= window.from && t <= window.to; }
template <int Count>
bool withinAny(const CycleWindow (&windows)[Count], double t) {
    for (const CycleWindow& window : windows) {
        if (within(window, t)) return true;
    }
    return false;
}
template <int Count>
bool withinAnyClosed(const CycleWindow (&windows)[Count], double t) {
    for (const CycleWindow& window : windows) {
        if (withinClosed(window, t)) return true;
    }
    return false;
}

// The station's nodes as the framework lists them: the core first, then the two parts.
template <typename Change>
void eachNode(World& world, Change change) {
    const BossParameters& station = bossParameters(stageCount);
    for (int i = 0; i < station.nodeCount; ++i) {
        if (IAnimatedMeshSceneNode* node = world.*station.nodes[i]) change(*node);
    }
}

void moveGroup(World& world, double dy) {
    eachNode(world, [dy](IAnimatedMeshSceneNode& node) {
        vector3df position = node.getPosition();
        position.Y = static_cast<float>(position.Y + dy);
        node.setPosition(position);
    });
}

// Every node at (x, y) in its own depth.
void placeGroup(World& world, float x, float y) {
    eachNode(world, [x, y](IAnimatedMeshSceneNode& node) { node.setPosition(vector3df(x, y, node.getPosition().Z)); });
}

void startCycle(World& world) {
    world.bossTimer = 0;
    world.bossCount = 0;
    world.bossShotTimer = firstVolleyWait;
    world.bossSwayVel = 0;
}

void descendStep(World& world, const IAnimatedMeshSceneNode& core) {
    if (core.getPosition().Y > fieldY) moveGroup(world, -world.frameTime * climbRate);
    if (core.getPosition().Y <= fieldY) {
        world.bossPhase = stationCycling;
        placeGroup(world, 0, fieldY);
        startCycle(world);
    }
}

void partSpinStep(World& world) {
    if (world.bossTimer < partSpinFrom) return;
    const double turn = min(2, (world.bossTimer - partSpinFrom) / partSpinRamp, partSpinTop) * bossUnits(world);
    for (IAnimatedMeshSceneNode* part : {world.stationC1, world.stationC2}) {
        vector3df rotation = part->getRotation();
        rotation.Y = static_cast<float>(rotation.Y + turn);
        part->setRotation(rotation);
    }
}

// The lift and the drop move the whole station to a height and then hold it there on x 0.
void liftStep(World& world, const IAnimatedMeshSceneNode& core) {
    if (!within(liftWindow, world.bossTimer)) return;
    if (core.getPosition().Y < liftedY) moveGroup(world, world.frameTime * climbRate);
    if (core.getPosition().Y >= liftedY) placeGroup(world, 0, liftedY);
}

void dropStep(World& world, const IAnimatedMeshSceneNode& core) {
    if (!within(dropWindow, world.bossTimer)) return;
    if (core.getPosition().Y > droppedY) moveGroup(world, -world.frameTime * climbRate);
    if (core.getPosition().Y <= droppedY) placeGroup(world, 0, droppedY);
}

void swayStep(World& world, IAnimatedMeshSceneNode& core) {
    if (!withinAny(swayWindows, world.bossTimer)) return;
    vector3df position = core.getPosition();
    const float step = bossSwayStep(world, position.X);
    position.X += step;
    core.setPosition(position);
    // The parts lead the core by one step.
    for (IAnimatedMeshSceneNode* part : {world.stationC1, world.stationC2}) part->setPosition(position + vector3df(step, 0, 0));
}

bool onDiagonal(double rc) {
    for (int diagonal : diagonals) {
        if (rc == diagonal) return true;
    }
    return false;
}

// rc put on a diagonal when its whole degrees come within reach of one.
double settledOnDiagonal(double rc) {
    const int degrees = static_cast<int>(rc) % 360;
    for (int diagonal : diagonals) {
        if (abs(degrees - diagonal) < settleWithin) return diagonal;
    }
    return rc;
}

void coreSpinStep(World& world, IAnimatedMeshSceneNode& core) {
    const double t = world.bossTimer;
    for (const CycleWindow& window : coreSpinWindows) {
        if (!within(window, t)) continue;
        const double rate = t <= window.to - coreSlowing
                                ? min(2, (t - window.from) / coreSpinRamp, coreSpinTop)
                                : max(2, min(2, (window.to - t) / coreSpinRamp, coreSpinTop), 0.0);
        vector3df rotation = core.getRotation();
        const bool settling = t > window.to - coreSettling;
        // A settled core stays put: below 31 frames per second the next step would carry it past
        // the diagonal's reach again, and it would come to rest askew.
        if (settling && onDiagonal(rotation.Y)) continue;
        double rc = rotation.Y + rate * bossUnits(world);
        if (settling) rc = settledOnDiagonal(rc);
        rotation.Y = static_cast<float>(rc);
        core.setRotation(rotation);
    }
}

// The end of the cycle restarts it wherever the core is: the 0.1-wide middle crossing is missed
// by ordinary frame jitter about one cycle in three, and the station would then hang for good.
void recentreStep(World& world, const IAnimatedMeshSceneNode& core) {
    const double t = world.bossTimer;
    const vector3df position = core.getPosition();
    const bool crossing = abs(position.X) < centreWithin && withinAnyClosed(recentreWindows, t);
    const bool cycleOver = t >= cycleEnd || (crossing && t >= restartFrom);
    if (crossing || cycleOver) placeGroup(world, 0, position.Y);
    if (cycleOver) startCycle(world);
}

void fireStep(World& world, const IAnimatedMeshSceneNode& core) {
    const double t = world.bossTimer;
    world.bossShotTimer = max(2, 0.0, world.bossShotTimer - bossUnits(world));
    if (world.bossShotTimer != 0 || !withinAny(fireWindows, t)) return;
    const vector3df at = core.getPosition();
    const float xs[] = {at.X, at.X - volleySpread, at.X + volleySpread};
    bossVolley(world, xs, withinAnyClosed(singleShotWindows, t) ? 1 : 3, at.Z + volleyAhead);
    world.bossShotTimer = volleyCooldown;
}

// One frame of the cycle; each move sees the ones before it.
void cycleStep(World& world, IAnimatedMeshSceneNode& core) {
    world.bossTimer += bossUnits(world);
    partSpinStep(world);
    liftStep(world, core);
    dropStep(world, core);
    swayStep(world, core);
    coreSpinStep(world, core);
    recentreStep(world, core);
    fireStep(world, core);
}

void fillHitShape(const IAnimatedMeshSceneNode& core, HitSphere (&shape)[hitSphereCount]) {
    const vector3df at = core.getPosition();
    const double rc = core.getRotation().Y;
    int n = 0;
    for (float height : coreSphereHeights) shape[n++] = HitSphere{at + vector3df(0, height, 0), coreRadius};
    for (int arm = 0; arm < armCount; ++arm) {
        const double angle = rc + armSpacing * arm;
        for (const ArmSphere& sphere : armSpheres) {
            const vector3df centre(static_cast<float>(at.X - lengthdir_x(sphere.reach, angle)), at.Y + sphere.height,
                                   static_cast<float>(at.Z + lengthdir_y(sphere.reach, angle)));
            shape[n++] = HitSphere{centre, armRadius};
        }
    }
}

vector3df wreckPosition(World& world) {
    // Drawn in this order: depth, height, side.
    const double dz = random(2 * wreckSpreadZ) - wreckSpreadZ;
    const double dy = random(2 * wreckSpreadY) - wreckSpreadY;
    const double dx = random(2 * wreckSpreadX) - wreckSpreadX;
    return world.station->getPosition() +
           vector3df(static_cast<float>(dx), static_cast<float>(dy), static_cast<float>(dz));
}

} // namespace

void bossStage5Step(World& world) {
    IAnimatedMeshSceneNode* core = world.station;
    switch (world.bossPhase) {
    case BossWaiting:
        eachNode(world, [](IAnimatedMeshSceneNode& node) { node.setVisible(true); });
        world.bossPhase = BossArriving;
        break;
    case BossArriving: descendStep(world, *core); break;
    case stationCycling: cycleStep(world, *core); break;
    case BossDestroyed: destroyedStep(world, wreckPosition); break;
    default: break;
    }
    HitSphere shape[hitSphereCount];
    fillHitShape(*core, shape);
    bossHitTest(world, shape, hitSphereCount);
}

} // namespace vc
