/*
 * Builds the world's scene nodes and looks up its textures and meshes ahead of play, storing the
 * handles in World. The work is cut into numbered pieces: assets first, then the pools for
 * bullets, pickups, ships and explosions, then one piece per boss, the player with the camera, and
 * the skies. createWorldScene runs them in one go, while createWorldScenePiece lets a caller
 * spread them out. The asset piece has to come first, because the ship pool uses the meshes it
 * loads.
 */
#include "shell/WorldScene.h"

#include "bosses/BossNodes.h"
#include "shell/Particles.h"
#include "shell/SceneMeshes.h"
#include "shell/StageSkies.h"

#include <cstddef>
#include <string>

namespace vc {

namespace {

using irr::core::aabbox3df;
using irr::core::vector3df;
using irr::scene::IAnimatedMeshSceneNode;
using irr::scene::IParticleSystemSceneNode;

constexpr float explosionScale = 0.04f;

// createShips gives each exhaust these in turn, so fire.png, being last, is the final one it is
// given.
const char* const flameTextures[] = {
    "resources/fire_orange.png", "resources/fire_green.png", "resources/fire_purple.png",
    "resources/fire_red.png", "resources/fire.png",
};

// The false asks for no default emitter, so the system emits nothing until an emitter is set. The
// scene manager holds the node; World keeps a plain pointer.
IParticleSystemSceneNode* addFlameSystem(World& world) {
    IParticleSystemSceneNode* system = world.smgr->addParticleSystemSceneNode(false);
    return system;
}

// With lighting off, a flame shows its texture's own colours whatever lights the scene has.
void finishFlameSystem(IParticleSystemSceneNode* system) {
    system->setMaterialFlag(irr::video::EMF_LIGHTING, false);
    system->setMaterialType(flameMaterial);
}

IAnimatedMeshSceneNode* addMeshNode(World& world, const char* file) {
    // A mesh file that cannot be loaded still gets its node, showing nothing, so play never meets
    // a missing ship.
    irr::scene::IAnimatedMesh* mesh = loadCheckedMesh(world, file);
    // The engine returns no node when given a null mesh, which is why the empty mesh stands in.
    return world.smgr->addAnimatedMeshSceneNode(mesh ? mesh : emptyMesh());
}

void scaleNode(irr::scene::ISceneNode* node, float scale) { node->setScale(vector3df(scale, scale, scale)); }

void createBullets(World& world) {
    // The loop variable is a reference to the pointer, so the assignment fills the pool slot
    // itself. Texture and emitter are left out here because they depend on the kind of shot;
    // launchShot sets both, and the scale again, at each launch.
    for (irr::scene::IParticleSystemSceneNode*& node : world.bulletNodes) {
        node = addFlameSystem(world);
        scaleNode(node, shipScale);
        addFadeOut(node);
        finishFlameSystem(node);
    }
}

void createPickups(World& world) {
    for (irr::scene::IParticleSystemSceneNode*& node : world.pickupNodes) {
        node = addFlameSystem(world);
        // The glow moves with its pickup: left behind in the world as it drifts, it drew a trail
        // of flame like a burning wreck's, not a sign.
        node->setParticlesAreGlobal(false);
        addFadeOut(node);
        finishFlameSystem(node);
    }
}

void createShips(World& world) {
    // Each node goes through all three ship meshes so every one is in the mesh cache before play.
    for (IAnimatedMeshSceneNode*& node : world.shipNodes) {
        node = addMeshNode(world, "resources/vlowspaceship/SHIP_VLOW.b3d");
        // createWorldScenePiece must have run lookUpPlayAssets by now. Before that these two
        // handles would not yet hold the loaded meshes and this warming of the cache would do
        // nothing.
        node->setMesh(world.enemyMlowMesh); // the engine ignores a null mesh
        node->setMesh(world.enemyLowMesh);
        node->setVisible(false);
        // Set after the last setMesh, since changing the mesh brings back the mesh's own materials
        // and would undo it.
        node->setMaterialFlag(irr::video::EMF_LIGHTING, false);
    }
    // A second loop, so the exhausts come after the whole set of ship nodes in the scene's order.
    // They get no emitter here; a fighter's exhaust receives one when the fighter is set up in
    // EnemyShips.cpp.
    for (irr::scene::IParticleSystemSceneNode*& exhaust : world.shipExhausts) {
        exhaust = addFlameSystem(world);
        exhaust->setVisible(false);
        scaleNode(exhaust, shipScale);
        addFadeOut(exhaust);
        exhaust->setMaterialFlag(irr::video::EMF_LIGHTING, false);
        for (const char* texture : flameTextures) setFlameTexture(exhaust, world.driver, texture);
        exhaust->setMaterialType(flameMaterial);
    }
}

// Play's explosions and a sinking boss's fires are made alike, hidden until lit.
template <std::size_t count>
void createBlastNodes(World& world, IParticleSystemSceneNode* (&nodes)[count]) {
    // The array is taken by reference so its length is deduced, which lets one template serve two
    // pools of different sizes. Unlike the other flame pools, these nodes get no fade-out here.
    for (IParticleSystemSceneNode*& node : nodes) {
        node = addFlameSystem(world);
        scaleNode(node, explosionScale);
        finishFlameSystem(node);
        node->setVisible(false);
    }
}

void createExplosions(World& world) {
    createBlastNodes(world, world.explosionNodes);
    createBlastNodes(world, world.wreckFireNodes);
}

// A boss's node is made showing nothing: its stage gives it its mesh (BossMeshes.h).
void createBoss(World& world, const BossNodePlace& boss) {
    IAnimatedMeshSceneNode* node = world.smgr->addAnimatedMeshSceneNode(emptyMesh());
    // boss.node is a pointer to a member of World, so the table entry itself names the handle to
    // fill. Adding a boss to the table needs no new code here.
    world.*boss.node = node;
    scaleNode(node, shipScale);
    node->setVisible(false);
    node->setPosition(boss.position);
    node->setRotation(boss.rotation);
}

// Makes the ship, its exhaust, its burst flame and the camera, in that order. The three ship nodes
// start hidden, so whoever starts play has to show them.
void createPlayer(World& world) {
    world.playerShip = addMeshNode(world, "resources/spaceship/spaceship.b3d");
    world.playerShip->setPosition(shipStartPosition);
    world.playerShip->setRotation(vector3df(0, 0, 0));
    scaleNode(world.playerShip, shipScale);
    world.playerShip->setMaterialFlag(irr::video::EMF_NORMALIZE_NORMALS, true);
    world.playerShip->setMaterialFlag(irr::video::EMF_LIGHTING, false);
    world.playerShip->setVisible(false);

    world.playerExhaust = addFlameSystem(world);
    scaleNode(world.playerExhaust, shipScale);
    // The settings run flow, lowest and highest rate per second, then shortest and longest life in
    // ms. At 80 to 100 particles a second living 160 to 320 ms, roughly 13 to 32 are alive at
    // once.
    setBoxEmitter(world.playerExhaust, aabbox3df(-0.2f, 0, -0.2f, 0.2f, 1, 0.2f),
                  EmitterSettings{vector3df(0, 0, 0.001f), 80, 100, 160, 320, 0, 0.2f});
    addFadeOut(world.playerExhaust);
    world.playerExhaust->setMaterialFlag(irr::video::EMF_LIGHTING, false);
    setFlameTexture(world.playerExhaust, world.driver, "resources/fire.png");
    world.playerExhaust->setMaterialType(flameMaterial);
    world.playerExhaust->setVisible(false);

    world.playerBurst = addFlameSystem(world);
    scaleNode(world.playerBurst, shipScale);
    // 20000 particles a second living 500 to 550 ms come to about 10000 or more alive at once, far
    // heavier than the exhaust, so raising either number costs a lot.
    setPointEmitter(world.playerBurst, EmitterSettings{vector3df(0, 0.0001f, 0), 20000, 20000, 500, 550, 180, 0.2f});
    addFadeOut(world.playerBurst);
    world.playerBurst->setMaterialFlag(irr::video::EMF_LIGHTING, false);
    setFlameTexture(world.playerBurst, world.driver, "resources/fire_purple.png");
    world.playerBurst->setMaterialType(flameMaterial);
    world.playerBurst->setVisible(false);

    world.camera = world.smgr->addCameraSceneNode(nullptr, vector3df(0, 0, 0), vector3df(0, 0, 100));
    world.camera->setPosition(vector3df(0, 0.5f, 0));
    // Replaces the target given at creation and turns the view toward -z, the way the player
    // flies. From a height of 0.5, a target at height 0 one unit ahead tilts the view down by
    // about 27 degrees.
    world.camera->setTarget(vector3df(0, 0, -1));
}

// Missing textures or meshes leave null handles here, and nothing stops the start-up for them;
// code that uses a handle has to allow for that. The driver keeps textures by file name, so a
// later request for the same file gets the same texture.
void lookUpPlayAssets(World& world) {
    irr::video::IVideoDriver* driver = world.driver;
    world.fireTexture = driver->getTexture("resources/fire.png");
    world.fireOrangeTexture = driver->getTexture("resources/fire_orange.png");
    world.fireGreenTexture = driver->getTexture("resources/fire_green.png");
    world.firePurpleTexture = driver->getTexture("resources/fire_purple.png");
    world.fireRedTexture = driver->getTexture("resources/fire_red.png");
    world.weaponTexture = driver->getTexture("resources/weapon.PNG");
    world.enemyShotTexture = driver->getTexture("resources/shot_enemy.png");
    world.heavyShotTexture = driver->getTexture("resources/shot_heavy.png");
    world.playerShotTexture = driver->getTexture("resources/shot_player.png");
    world.powerShotTexture = driver->getTexture("resources/shot_power.png");
    world.repairTexture = driver->getTexture("resources/pickup_repair.png");
    world.fullRepairTexture = driver->getTexture("resources/pickup_full_repair.png");
    world.debrisTexture = driver->getTexture("resources/debris.png");
    world.weaponPowerupTexture = driver->getTexture("resources/weapon_powerup.PNG");
    world.enemyLowMesh = loadCheckedMesh(world, "resources/enemyfighter/enemy_low.b3d");
    world.enemyMlowMesh = loadCheckedMesh(world, "resources/enemyfighter/enemy_mlow.b3d");
    world.trafficMesh = loadCheckedMesh(world, "resources/vlowspaceship/SHIP_VLOW.b3d");
}

// The scene in pieces of about one mesh file each, in the order they are made; the order is the
// nodes' order in the scene, which is their drawing order.
constexpr int bossPieces = static_cast<int>(sizeof bossNodePlaces / sizeof bossNodePlaces[0]);
// Must equal the number of cases in createWorldScenePiece's switch, 0 to 4. A new case without a
// change here would take the place of the first boss.
constexpr int piecesBeforeBosses = 5;
// The final two are the player and the skies. With three bosses, for example, the count is 10:
// bosses are pieces 5 to 7, the player is 8 and the skies are 9.
constexpr int pieceCount = piecesBeforeBosses + bossPieces + 2;

} // namespace

int worldScenePieces() { return pieceCount; }

void createWorldScenePiece(World& world, int piece) {
    switch (piece) {
    case 0: lookUpPlayAssets(world); return;
    case 1: createBullets(world); return;
    case 2: createPickups(world); return;
    case 3: createShips(world); return;
    case 4: createExplosions(world); return;
    default: break;
    }
    // Subtracting piecesBeforeBosses turns the piece number into a table index, so piece 5 is
    // entry 0. A number of pieceCount or more matches no branch and makes nothing.
    if (piece < piecesBeforeBosses + bossPieces) createBoss(world, bossNodePlaces[piece - piecesBeforeBosses]);
    else if (piece == pieceCount - 2) createPlayer(world);
    else if (piece == pieceCount - 1) createStageSkies(world);
}

void createWorldScene(World& world) {
    for (int piece = 0; piece < pieceCount; ++piece) createWorldScenePiece(world, piece);
}

} // namespace vc
