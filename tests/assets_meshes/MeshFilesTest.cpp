// Loads every generated mesh the way the game does (relative paths from the game folder, NULL
// driver) and checks its size, faces, textures and how its hull meets the bosses' hit spheres.
#include "MeshCatalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace irr;

class MeshFiles : public ::testing::Test {
protected:
    void SetUp() override {
        previous = std::filesystem::current_path();
        std::filesystem::current_path(VELMOR_GAME_DIR);
        device = createDevice(video::EDT_NULL);
        ASSERT_NE(device, nullptr);
        smgr = device->getSceneManager();
    }
    void TearDown() override {
        if (device) device->drop();
        std::filesystem::current_path(previous);
    }

    scene::IAnimatedMeshSceneNode* place(const char* path, core::vector3df position, core::vector3df rotation) {
        scene::IAnimatedMesh* mesh = smgr->getMesh(path);
        if (!mesh) return nullptr;
        scene::IAnimatedMeshSceneNode* node = smgr->addAnimatedMeshSceneNode(mesh);
        node->setScale({0.02f, 0.02f, 0.02f});
        node->setPosition(position);
        node->setRotation(rotation);
        node->updateAbsolutePosition();
        return node;
    }

    std::filesystem::path previous;
    IrrlichtDevice* device = nullptr;
    scene::ISceneManager* smgr = nullptr;
};

TEST_F(MeshFiles, EachMeshLoadsWithItsSizeTexturesAndOutwardFaces) {
    std::set<std::string> seen;
    for (const meshtest::MeshCase& c : meshtest::meshCases()) {
        if (!seen.insert(c.path).second) continue;
        SCOPED_TRACE(c.path);
        scene::IAnimatedMesh* mesh = smgr->getMesh(c.path);
        ASSERT_NE(mesh, nullptr);

        const core::vector3df size = mesh->getBoundingBox().getExtent() * 0.02f;
        EXPECT_GE(size.X, c.minSize.X);
        EXPECT_LE(size.X, c.maxSize.X);
        EXPECT_GE(size.Y, c.minSize.Y);
        EXPECT_LE(size.Y, c.maxSize.Y);
        EXPECT_GE(size.Z, c.minSize.Z);
        EXPECT_LE(size.Z, c.maxSize.Z);

        unsigned triangles = 0, normalsAgainstWinding = 0;
        bool hullTextured = false;
        // Sum over all faces of the signed volume under each one: positive only when the faces
        // the engine draws (its front sides) look out of the solid.
        double volume = 0;
        for (u32 b = 0; b < mesh->getMeshBufferCount(); ++b) {
            scene::IMeshBuffer* buffer = mesh->getMeshBuffer(b);
            triangles += buffer->getIndexCount() / 3;
            video::ITexture* texture = buffer->getMaterial().getTexture(0);
            if (texture) {
                const std::string name = texture->getName().getPath().c_str();
                const std::string wanted = std::string("/") + c.texture;
                EXPECT_TRUE(name.size() > wanted.size() && name.compare(name.size() - wanted.size(), wanted.size(), wanted) == 0)
                    << name;
                EXPECT_TRUE(std::filesystem::exists(name)) << name;
                hullTextured = true;
            }
            const u16* indices = buffer->getIndices();
            for (u32 i = 0; i + 2 < buffer->getIndexCount(); i += 3) {
                const core::vector3df a = buffer->getPosition(indices[i]);
                const core::vector3df p1 = buffer->getPosition(indices[i + 1]);
                const core::vector3df p2 = buffer->getPosition(indices[i + 2]);
                volume += a.dotProduct(p1.crossProduct(p2)) / 6.0;
                const core::vector3df faceNormal = (p1 - a).crossProduct(p2 - a);
                if (faceNormal.dotProduct(buffer->getNormal(indices[i])) <= 0) ++normalsAgainstWinding;
            }
        }
        EXPECT_TRUE(hullTextured);
        EXPECT_GT(volume, 0);
        EXPECT_EQ(normalsAgainstWinding, 0u);
        EXPECT_LE(triangles, c.maxTriangles);
    }
}

// The distant fighter is the same ship with fewer faces.
TEST_F(MeshFiles, DistantFighterIsTheSameShipWithFewerFaces) {
    scene::IAnimatedMesh* close = smgr->getMesh("resources/enemyfighter/enemy_low.b3d");
    scene::IAnimatedMesh* far = smgr->getMesh("resources/enemyfighter/enemy_mlow.b3d");
    ASSERT_NE(close, nullptr);
    ASSERT_NE(far, nullptr);
    auto triangles = [](scene::IMesh* m) {
        u32 n = 0;
        for (u32 b = 0; b < m->getMeshBufferCount(); ++b) n += m->getMeshBuffer(b)->getIndexCount() / 3;
        return n;
    };
    EXPECT_LT(triangles(far), triangles(close) * 3 / 4);
    const core::aabbox3df a = close->getBoundingBox(), b = far->getBoundingBox();
    EXPECT_LT((a.MinEdge - b.MinEdge).getLength(), 1.0f);
    EXPECT_LT((a.MaxEdge - b.MaxEdge).getLength(), 1.0f);
}

struct Sphere {
    core::vector3df centre;
    float radius;
};

std::vector<Sphere> battleshipSpheres(core::vector3df at, float r) {
    const float a = (r - 90) * core::DEGTORAD;
    const core::vector3df d(std::cos(a), 0, -std::sin(a));
    return {{at + d * 9, 4}, {at + d * 4, 4}, {at - d * 7.6f, 4}, {at - d * 2, 4}};
}

std::vector<Sphere> destroyerSpheres(core::vector3df at) {
    return {{at + core::vector3df(0, -1, -1.5f), 3}, {at + core::vector3df(1.5f, -1, 4.5f), 1},
            {at + core::vector3df(-1.5f, -1, 4.5f), 1}};
}

std::vector<Sphere> stationSpheres(core::vector3df at, float rc) {
    std::vector<Sphere> s = {{at + core::vector3df(0, -1, 0), 5}, {at + core::vector3df(0, 1, 0), 5}};
    const float arm[8][2] = {{5, 0}, {8, 0}, {11, 0}, {14, 0}, {13, -3}, {13, 3}, {12, -5}, {12, 5}};
    for (int k = 0; k < 4; ++k) {
        const float a = (rc + 90.0f * k) * core::DEGTORAD;
        for (const auto& rh : arm)
            s.push_back({at + core::vector3df(-rh[0] * std::cos(a), rh[1], rh[0] * std::sin(a)), 3});
    }
    return s;
}

struct BossPose {
    std::string name;
    const char* path;
    core::vector3df position;
    float rotationY;
    std::vector<Sphere> spheres;
};

// A player's shot flies along -z in the plane y = -2. Wherever it first meets a boss's hull it
// must be inside (or within one frame's flight of) a hit sphere, so hitting the hull hits the boss;
// and most shots that pass through the spheres must meet the hull, so hits are not scored on
// empty space.
TEST_F(MeshFiles, BossHullsMatchTheirHitSpheres) {
    std::vector<BossPose> poses = {
        {"battleship bow on", "resources/battleship/battleship.b3d", {0, -2, -26}, 180, battleshipSpheres({0, -2, -26}, 180)},
        {"battleship broadside", "resources/battleship/battleship.b3d", {-2.4f, -2, -40}, 270,
         battleshipSpheres({-2.4f, -2, -40}, 270)},
        {"battleship turning", "resources/battleship/battleship.b3d", {-1, -2, -40}, 225, battleshipSpheres({-1, -2, -40}, 225)},
        {"destroyer", "resources/destroyer/Destroyer.b3d", {0, -2, -15}, 180, destroyerSpheres({0, -2, -15})},
    };
    // The station fights at y 1.5 and -6, swaying up to 3 to each side while its core turns through
    // every angle, and passes -2 on its way down and the heights between as it lifts and drops; the
    // shot plane cuts its arms' forks at the two fighting heights and the arms themselves between.
    const float stationHeights[] = {1.5f, 0, -2, -4, -6};
    const float stationRotations[] = {0, 20, 45, 70, 90, 110, 135, 160, 200, 250, 300, 340};
    const float stationSways[] = {0, 2, -3};
    int sway = 0;
    for (float y : stationHeights)
        for (float rc : stationRotations) {
            const core::vector3df at(stationSways[sway++ % 3], y, -32);
            std::ostringstream name;
            name << "station at x " << at.X << " y " << y << " turned " << rc;
            poses.push_back({name.str(), "resources/station/station.b3d", at, rc, stationSpheres(at, rc)});
        }
    const float reach = 0.4f; // a shot moves less than this between two frames at 60 frames per second
    for (const BossPose& pose : poses) {
        SCOPED_TRACE(pose.name);
        smgr->clear();
        scene::IAnimatedMeshSceneNode* node = place(pose.path, pose.position, {0, pose.rotationY, 0});
        ASSERT_NE(node, nullptr);
        scene::ITriangleSelector* selector = smgr->createTriangleSelector(node);
        int throughSpheres = 0, throughBoth = 0;
        for (float x = -20; x <= 20; x += 0.1f) {
            const core::line3df shot({x, -2, 10}, {x, -2, -80});
            core::vector3df hit;
            core::triangle3df triangle;
            scene::ISceneNode* hitNode = nullptr;
            const bool meetsHull =
                smgr->getSceneCollisionManager()->getCollisionPoint(shot, selector, hit, triangle, hitNode);
            bool meetsSphere = false;
            for (const Sphere& s : pose.spheres) {
                const float off = std::fabs(s.centre.Y + 2) < s.radius
                                      ? std::sqrt(s.radius * s.radius - (s.centre.Y + 2) * (s.centre.Y + 2))
                                      : -1;
                if (off > 0 && std::fabs(x - s.centre.X) < off) meetsSphere = true;
            }
            if (meetsHull) {
                float nearest = 1e9f;
                for (const Sphere& s : pose.spheres) nearest = std::min(nearest, hit.getDistanceFrom(s.centre) - s.radius);
                EXPECT_LT(nearest, reach) << "hull met at " << hit.X << "," << hit.Y << "," << hit.Z << " outside the spheres";
            }
            throughSpheres += meetsSphere ? 1 : 0;
            throughBoth += meetsSphere && meetsHull ? 1 : 0;
        }
        selector->drop();
        EXPECT_GT(throughSpheres, 0);
        EXPECT_GE(throughBoth * 10, throughSpheres * 8) << throughBoth << " of " << throughSpheres;
    }
}

} // namespace
