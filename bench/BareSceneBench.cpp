// The bare engine's frame: the game's held moment, read from its scene snapshot (SceneSnapshot.h),
// built and drawn by Irrlicht alone in the game's window settings (640x480, 32 bits, no stencil, no
// vertical sync, OpenGL): the same meshes, sky, particle systems with their affectors and every
// live particle, the same camera, the HUD's lines, fills and score, and the GUI images shown, in
// the game's drawing order, at the same instant of the engine's clock, held.
// Usage: velmor-bench-bare-scene GAME_DIR SNAPSHOT_FILE WARM_FRAMES FRAMES (WARM_FRAMES 3 or more)
// Prints frame_ms (median of the timed frames), peak_kb, the particles drawn and the snapshot's
// records it could not rebuild (unmatched, 0 when the load is the game's).
#include "BenchReport.h"
#include "SceneSnapshot.h"
#include "WindowPicture.h"

#include <irrlicht.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using irr::core::vector3df;
using irr::scene::SParticle;

// Hands its system the snapshot's particles once, as the game's emitters had made them. The
// system moves new particles into the world by its own transformation, so it is placed only once
// they are out (see main): the particles then sit where the game had them to the last bit.
class SnapshotEmitter : public irr::scene::IParticleEmitter {
public:
    explicit SnapshotEmitter(std::vector<SParticle> snapshot) : particles(std::move(snapshot)) {}

    irr::s32 emitt(irr::u32, irr::u32, SParticle*& out) override {
        if (given || particles.empty()) return 0;
        given = true;
        out = particles.data();
        return static_cast<irr::s32>(particles.size());
    }
    bool emitted() const { return given || particles.empty(); }

    void setDirection(const vector3df&) override {}
    void setMinParticlesPerSecond(irr::u32) override {}
    void setMaxParticlesPerSecond(irr::u32) override {}
    void setMinStartColor(const irr::video::SColor&) override {}
    void setMaxStartColor(const irr::video::SColor&) override {}
    void setMaxStartSize(const irr::core::dimension2df&) override {}
    void setMinStartSize(const irr::core::dimension2df&) override {}
    void setMinLifeTime(irr::u32) override {}
    void setMaxLifeTime(irr::u32) override {}
    void setMaxAngleDegrees(irr::s32) override {}
    const vector3df& getDirection() const override { return zero; }
    irr::u32 getMinParticlesPerSecond() const override { return 0; }
    irr::u32 getMaxParticlesPerSecond() const override { return 0; }
    const irr::video::SColor& getMinStartColor() const override { return black; }
    const irr::video::SColor& getMaxStartColor() const override { return black; }
    const irr::core::dimension2df& getMaxStartSize() const override { return none; }
    const irr::core::dimension2df& getMinStartSize() const override { return none; }
    irr::u32 getMinLifeTime() const override { return 0; }
    irr::u32 getMaxLifeTime() const override { return 0; }
    irr::s32 getMaxAngleDegrees() const override { return 0; }

private:
    std::vector<SParticle> particles;
    bool given = false;
    const vector3df zero;
    const irr::video::SColor black;
    const irr::core::dimension2df none;
};

vector3df readVec(std::istream& in) {
    vector3df v;
    in >> v.X >> v.Y >> v.Z;
    return v;
}

irr::video::SColor readColour(std::istream& in) {
    std::string hex;
    in >> hex;
    return irr::video::SColor(static_cast<irr::u32>(std::stoul(hex, nullptr, 16)));
}

irr::core::recti readRect(std::istream& in) {
    irr::core::recti r;
    in >> r.UpperLeftCorner.X >> r.UpperLeftCorner.Y >> r.LowerRightCorner.X >> r.LowerRightCorner.Y;
    return r;
}

// The 2D work of the frame after the scene: the HUD, then the GUI.
struct Shape {
    enum Kind { Line, Fill, Text } kind;
    irr::core::recti area;
    irr::video::SColor colour;
    irr::gui::IGUIFont* font;
    std::wstring text;
};

// Where a particle system goes once it has its particles.
struct Placement {
    irr::scene::ISceneNode* node;
    vector3df position, rotation, scale;
};

struct BareScene {
    irr::u32 time = 0;
    std::vector<Placement> systems;
    std::vector<Shape> hud;
    std::vector<SnapshotEmitter*> emitters;
    std::size_t particles = 0;
    int unmatched = 0;
};

// The snapshot's texture, made with the creation flags the game's copy was made with.
class Textures {
public:
    Textures(irr::video::IVideoDriver* videoDriver, const char* file) : driver(videoDriver) {
        std::ifstream in(file);
        std::string text;
        while (std::getline(in, text)) {
            std::istringstream line(text);
            std::string kind, name;
            Made made;
            if (line >> kind >> name >> made.mipMaps >> made.format && kind == "texture") how.emplace_back(name, made);
        }
    }
    irr::video::ITexture* get(const std::string& name) {
        if (name == "-") return nullptr;
        for (const auto& entry : how) {
            if (entry.first != name) continue;
            driver->setTextureCreationFlag(irr::video::ETCF_CREATE_MIP_MAPS, entry.second.mipMaps);
            const bool sixteen = entry.second.format == irr::video::ECF_A1R5G5B5 || entry.second.format == irr::video::ECF_R5G6B5;
            driver->setTextureCreationFlag(irr::video::ETCF_ALWAYS_16_BIT, sixteen);
            driver->setTextureCreationFlag(irr::video::ETCF_ALWAYS_32_BIT, !sixteen);
        }
        return driver->getTexture(name.c_str());
    }

private:
    struct Made {
        bool mipMaps = true;
        int format = 0;
    };
    irr::video::IVideoDriver* driver;
    std::vector<std::pair<std::string, Made>> how;
};

bool build(irr::IrrlichtDevice* device, const char* file, BareScene& scene) {
    std::ifstream in(file);
    if (!in) return false;
    irr::video::IVideoDriver* driver = device->getVideoDriver();
    Textures textures(driver, file);
    irr::scene::ISceneManager* smgr = device->getSceneManager();
    irr::gui::IGUIEnvironment* gui = device->getGUIEnvironment();
    irr::scene::ISceneNode* node = nullptr;         // the node whose materials and particles follow
    irr::scene::IParticleSystemSceneNode* system = nullptr;
    std::vector<SParticle> particles;
    irr::u32 material = 0;
    auto finishSystem = [&] {
        if (!system) return;
        scene.particles += particles.size();
        auto* emitter = new SnapshotEmitter(std::move(particles));
        system->setEmitter(emitter);
        scene.emitters.push_back(emitter);
        emitter->drop();
        particles.clear();
        system = nullptr;
    };
    auto applyMaterial = [&textures](irr::video::SMaterial& m, std::istream& line) {
        int type;
        std::string texture;
        line >> type >> texture;
        std::vector<double> fields;
        for (double field; line >> field;) fields.push_back(field);
        m.MaterialType = static_cast<irr::video::E_MATERIAL_TYPE>(type);
        m.setTexture(0, textures.get(texture));
        bench::setMaterialFields(m, fields);
    };
    auto place = [](irr::scene::ISceneNode* n, std::istream& line) {
        n->setPosition(readVec(line));
        n->setRotation(readVec(line));
        n->setScale(readVec(line));
    };
    std::string text;
    while (std::getline(in, text)) {
        std::istringstream line(text);
        std::string kind;
        line >> kind;
        if (kind == "time") {
            line >> scene.time;
        } else if (kind == "camera") {
            const vector3df position = readVec(line), target = readVec(line), up = readVec(line);
            irr::f32 fov, aspect, nearValue, farValue;
            line >> fov >> aspect >> nearValue >> farValue;
            irr::scene::ICameraSceneNode* camera = smgr->addCameraSceneNode(nullptr, position, target);
            camera->setUpVector(up);
            camera->setFOV(fov);
            camera->setAspectRatio(aspect);
            camera->setNearValue(nearValue);
            camera->setFarValue(farValue);
        } else if (kind == "mesh" || kind == "sky" || kind == "particles") {
            finishSystem();
            if (kind == "mesh") {
                std::string mesh;
                irr::f32 frame;
                line >> mesh >> frame;
                irr::scene::IAnimatedMesh* loaded = mesh == "-" ? nullptr : smgr->getMesh(mesh.c_str());
                auto* meshNode = smgr->addAnimatedMeshSceneNode(loaded);
                if (!meshNode) return false;
                meshNode->setCurrentFrame(frame);
                node = meshNode;
            } else if (kind == "sky") {
                // The box fits its texture coordinates to its pictures' sizes, so it is made with
                // them: its six materials follow, front, left, back, right, top and bottom.
                std::vector<std::string> records(6), faces(6);
                for (int i = 0; i < 6 && std::getline(in, records[i]); ++i) {
                    std::istringstream record(records[i]);
                    std::string word;
                    int type;
                    record >> word >> type >> faces[i];
                }
                node = smgr->addSkyBoxSceneNode(textures.get(faces[4]), textures.get(faces[5]), textures.get(faces[1]),
                                                textures.get(faces[3]), textures.get(faces[0]), textures.get(faces[2]));
                for (int i = 0; i < 6; ++i) {
                    std::istringstream record(records[i]);
                    std::string word;
                    record >> word;
                    applyMaterial(node->getMaterial(static_cast<irr::u32>(i)), record);
                }
            } else {
                system = smgr->addParticleSystemSceneNode(false);
                node = system;
            }
            if (system) {
                Placement later{system, readVec(line), readVec(line), readVec(line)};
                scene.systems.push_back(later);
            } else {
                place(node, line);
            }
            material = 0;
        } else if (kind == "material" && node && material < node->getMaterialCount()) {
            applyMaterial(node->getMaterial(material++), line);
        } else if (kind == "fade" && system) {
            const irr::video::SColor target = readColour(line);
            irr::u32 ms;
            line >> ms;
            irr::scene::IParticleAffector* fade = system->createFadeOutParticleAffector(target, ms);
            system->addAffector(fade);
            fade->drop();
        } else if (kind == "particle" && system) {
            SParticle p;
            p.pos = readVec(line);
            p.vector = readVec(line);
            line >> p.startTime >> p.endTime;
            p.color = readColour(line);
            p.startColor = readColour(line);
            p.startVector = readVec(line);
            line >> p.size.Width >> p.size.Height >> p.startSize.Width >> p.startSize.Height;
            particles.push_back(p);
        } else if (kind == "line" || kind == "fill") {
            const irr::core::recti area = readRect(line);
            scene.hud.push_back(Shape{kind == "line" ? Shape::Line : Shape::Fill, area, readColour(line), nullptr, {}});
        } else if (kind == "text") {
            std::string font, words;
            line >> font;
            const irr::core::recti area = readRect(line);
            const irr::video::SColor colour = readColour(line);
            line >> words;
            scene.hud.push_back(Shape{Shape::Text, area, colour, gui->getFont(font.c_str()),
                                      std::wstring(words.begin(), words.end())});
        } else if (kind == "image") {
            std::string texture;
            const irr::core::recti area = (line >> texture, readRect(line));
            const irr::video::SColor colour = readColour(line);
            bool alpha, scaled;
            line >> alpha >> scaled;
            irr::gui::IGUIImage* image =
                gui->addImage(textures.get(texture), area.UpperLeftCorner, alpha, nullptr, -1);
            image->setColor(colour);
            image->setScaleImage(scaled);
            image->setRelativePosition(area);
        } else if (kind == "other") {
            ++scene.unmatched;
        }
    }
    finishSystem();
    return true;
}

void drawHud(irr::video::IVideoDriver* driver, const std::vector<Shape>& hud) {
    for (const Shape& shape : hud) {
        if (shape.kind == Shape::Line)
            driver->draw2DLine(shape.area.UpperLeftCorner, shape.area.LowerRightCorner, shape.colour);
        else if (shape.kind == Shape::Fill)
            driver->draw2DRectangle(shape.colour, shape.area, nullptr);
        else if (shape.font)
            shape.font->draw(shape.text.c_str(), shape.area, shape.colour, false, false, nullptr);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 5 || std::atoi(argv[3]) < 3) return 2;
    if (chdir(argv[1]) != 0) return 2; // the snapshot names its files relative to the game folder
    const int warm = std::atoi(argv[3]);
    const int frames = std::atoi(argv[4]);

    irr::IrrlichtDevice* device = bench::openBareWindow();
    if (!device) return 1;
    device->setWindowCaption(L"Velmor Corvane - bare scene");
    irr::video::IVideoDriver* driver = device->getVideoDriver();
    irr::scene::ISceneManager* smgr = device->getSceneManager();
    irr::gui::IGUIEnvironment* gui = device->getGUIEnvironment();
    BareScene scene;
    if (!build(device, argv[2], scene)) return 1;
    // The game's instant, held: no particle ages, moves or is born, as in the game's held frames.
    device->getTimer()->setTime(scene.time);
    device->getTimer()->stop();

    std::vector<double> times;
    for (int i = 0; i < warm + frames && device->run(); ++i) {
        const auto begin = std::chrono::steady_clock::now();
        driver->beginScene(true, true, irr::video::SColor(0, 0, 0, 0));
        smgr->drawAll();
        drawHud(driver, scene.hud);
        gui->drawAll();
        driver->endScene();
        // A system takes its particles in its second frame; then it goes to its place.
        if (i == 2)
            for (const Placement& p : scene.systems) {
                p.node->setPosition(p.position);
                p.node->setRotation(p.rotation);
                p.node->setScale(p.scale);
            }
        if (i >= warm)
            times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count());
    }
    bench::pictureIfAsked(driver);
    int notEmitted = 0;
    for (const SnapshotEmitter* emitter : scene.emitters) notEmitted += !emitter->emitted();
    std::printf("frame_ms=%.3f peak_kb=%ld particles=%zu unmatched=%d not_emitted=%d\n", bench::median(times),
                bench::peakResidentKb(), scene.particles, scene.unmatched, notEmitted);
    device->drop();
    return 0;
}
