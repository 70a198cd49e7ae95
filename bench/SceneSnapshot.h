#pragma once
// One frozen frame of the game as plain data, so the bare engine can draw the very same load.
//
// The game's frame bench stops the engine's clock at its heaviest moment and writes, in drawing
// order, what the frame draws: the camera; every shown mesh, sky box and particle system with its
// transformation, its materials and, for a particle system, its affectors and every live particle
// as the engine holds it; then the HUD's lines, fills and text, and the GUI images that are shown.
// The bare program builds that scene with plain engine calls, sets the engine's clock to the same
// instant and stops it, and hands each particle system its particles through an emitter that emits
// them once. With the clock held nothing moves, is born or dies in either program, so both draw
// the same frame over and over.
//
// The file is text, one record a line:
//   time NOW_MS
//   camera POS TARGET UP FOV ASPECT NEAR FAR
//   mesh FILE|- FRAME POS ROT SCALE MATERIALS     (a mesh scene node; every node is the root's child)
//   sky POS ROT SCALE MATERIALS                   (a sky box)
//   particles POS ROT SCALE MATERIALS COUNT       (a particle system, its particles global)
//   fade COLOUR MS                                (a fade-out affector of the last system)
//   material TYPE TEXTURE|- FIELDS                (MATERIALS of these follow their node; FIELDS
//                                                 are materialFields below)
//   particle POS VECTOR START END COLOUR START_COLOUR START_VECTOR W H START_W START_H
//   line|fill X1 Y1 X2 Y2 COLOUR                  (the HUD's shapes, in order)
//   text FONT X1 Y1 X2 Y2 COLOUR TEXT             (the HUD's score)
//   image TEXTURE X1 Y1 X2 Y2 COLOUR ALPHA SCALED (a shown GUI image)
//   other TYPE                                    (a shown node the bare program cannot rebuild)
//   texture FILE MIPMAPS FORMAT                   (at the end: how each texture named was made)
// Vectors are three numbers, colours one hexadecimal ARGB word.
#include <irrlicht.h>

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

namespace bench {

// Every setting of a material but its texture, as numbers, in one fixed order: the bare engine
// then draws with exactly the state the game drew with.
inline std::vector<double> materialFields(const irr::video::SMaterial& m) {
    std::vector<double> f = {
        static_cast<double>(m.AmbientColor.color), static_cast<double>(m.DiffuseColor.color),
        static_cast<double>(m.EmissiveColor.color), static_cast<double>(m.SpecularColor.color),
        m.Shininess, m.MaterialTypeParam, m.MaterialTypeParam2, m.Thickness,
        static_cast<double>(m.ZBuffer), static_cast<double>(m.AntiAliasing), static_cast<double>(m.ColorMask),
        static_cast<double>(m.ColorMaterial), static_cast<double>(m.BlendOperation),
        static_cast<double>(m.PolygonOffsetFactor), static_cast<double>(m.PolygonOffsetDirection),
        static_cast<double>(m.Wireframe), static_cast<double>(m.PointCloud), static_cast<double>(m.GouraudShading),
        static_cast<double>(m.Lighting), static_cast<double>(m.ZWriteEnable), static_cast<double>(m.BackfaceCulling),
        static_cast<double>(m.FrontfaceCulling), static_cast<double>(m.FogEnable),
        static_cast<double>(m.NormalizeNormals), static_cast<double>(m.UseMipMaps)};
    for (const irr::video::SMaterialLayer& layer : m.TextureLayer) {
        f.insert(f.end(), {static_cast<double>(layer.TextureWrapU), static_cast<double>(layer.TextureWrapV),
                           static_cast<double>(layer.BilinearFilter), static_cast<double>(layer.TrilinearFilter),
                           static_cast<double>(layer.AnisotropicFilter), static_cast<double>(layer.LODBias)});
    }
    return f;
}

inline void setMaterialFields(irr::video::SMaterial& m, const std::vector<double>& f) {
    if (f.size() != materialFields(m).size()) return;
    auto u = [&f](std::size_t i) { return static_cast<irr::u32>(f[i]); };
    m.AmbientColor.color = u(0);
    m.DiffuseColor.color = u(1);
    m.EmissiveColor.color = u(2);
    m.SpecularColor.color = u(3);
    m.Shininess = static_cast<irr::f32>(f[4]);
    m.MaterialTypeParam = static_cast<irr::f32>(f[5]);
    m.MaterialTypeParam2 = static_cast<irr::f32>(f[6]);
    m.Thickness = static_cast<irr::f32>(f[7]);
    m.ZBuffer = static_cast<irr::u8>(u(8));
    m.AntiAliasing = static_cast<irr::u8>(u(9));
    m.ColorMask = static_cast<irr::u8>(u(10));
    m.ColorMaterial = static_cast<irr::u8>(u(11));
    m.BlendOperation = static_cast<irr::video::E_BLEND_OPERATION>(u(12));
    m.PolygonOffsetFactor = static_cast<irr::u8>(u(13));
    m.PolygonOffsetDirection = static_cast<irr::video::E_POLYGON_OFFSET>(u(14));
    m.Wireframe = u(15);
    m.PointCloud = u(16);
    m.GouraudShading = u(17);
    m.Lighting = u(18);
    m.ZWriteEnable = u(19);
    m.BackfaceCulling = u(20);
    m.FrontfaceCulling = u(21);
    m.FogEnable = u(22);
    m.NormalizeNormals = u(23);
    m.UseMipMaps = u(24);
    std::size_t i = 25;
    for (irr::video::SMaterialLayer& layer : m.TextureLayer) {
        layer.TextureWrapU = static_cast<irr::u8>(u(i++));
        layer.TextureWrapV = static_cast<irr::u8>(u(i++));
        layer.BilinearFilter = u(i++);
        layer.TrilinearFilter = u(i++);
        layer.AnisotropicFilter = static_cast<irr::u8>(u(i++));
        layer.LODBias = static_cast<irr::s8>(f[i++]);
    }
}


// The live particles of a system, copied when armed: added last to a system, it sees the particles
// after the emitter and every other affector have had them.
class ParticleCapture : public irr::scene::IParticleAffector {
public:
    void affect(irr::u32, irr::scene::SParticle* particles, irr::u32 count) override {
        if (armed) taken.assign(particles, particles + count);
    }
    irr::scene::E_PARTICLE_AFFECTOR_TYPE getType() const override { return irr::scene::EPAT_NONE; }
    bool armed = false;
    std::vector<irr::scene::SParticle> taken;
};

// Writing, for the game's side.
class SnapshotWriter {
public:
    explicit SnapshotWriter(std::ostream& stream) : out(stream) { out.precision(17); }

    // The textures named so far, each once with how the engine made it: the bare program makes its
    // own the same way, whatever order it loads them in.
    ~SnapshotWriter() {
        for (const irr::video::ITexture* texture : textures)
            out << "texture " << texture->getName().getPath().c_str() << " " << texture->hasMipMaps() << " "
                << static_cast<int>(texture->getColorFormat()) << "\n";
    }

    void time(irr::u32 now) { out << "time " << now << "\n"; }

    void camera(irr::scene::ICameraSceneNode* c) {
        out << "camera " << vec(c->getAbsolutePosition()) << " " << vec(c->getTarget()) << " " << vec(c->getUpVector())
            << " " << c->getFOV() << " " << c->getAspectRatio() << " " << c->getNearValue() << " " << c->getFarValue()
            << "\n";
    }

    void node(const char* kind, const std::string& extra, irr::scene::ISceneNode* n) {
        // The node's own placement, as set: a rotation taken back out of a matrix is off by a
        // rounding, enough for two meshes sharing a surface to fight over its pixels.
        out << kind << extra << " " << vec(n->getPosition()) << " " << vec(n->getRotation()) << " "
            << vec(n->getScale()) << " " << n->getMaterialCount();
    }
    void endNode() { out << "\n"; }
    void materials(irr::scene::ISceneNode* n) {
        for (irr::u32 i = 0; i < n->getMaterialCount(); ++i) {
            const irr::video::SMaterial& m = n->getMaterial(i);
            out << "material " << static_cast<int>(m.MaterialType) << " " << textureName(m.getTexture(0));
            for (double field : materialFields(m)) out << " " << field;
            out << "\n";
        }
    }
    void fade(irr::video::SColor target, irr::u32 ms) { out << "fade " << hex(target) << " " << ms << "\n"; }
    void particle(const irr::scene::SParticle& p) {
        out << "particle " << vec(p.pos) << " " << vec(p.vector) << " " << p.startTime << " " << p.endTime << " "
            << hex(p.color) << " " << hex(p.startColor) << " " << vec(p.startVector) << " " << p.size.Width << " "
            << p.size.Height << " " << p.startSize.Width << " " << p.startSize.Height << "\n";
    }
    void shape(bool line, const irr::core::recti& r, irr::video::SColor colour) {
        out << (line ? "line " : "fill ") << rect(r) << " " << hex(colour) << "\n";
    }
    void text(const char* font, const irr::core::recti& r, irr::video::SColor colour, const wchar_t* text) {
        out << "text " << font << " " << rect(r) << " " << hex(colour) << " ";
        for (const wchar_t* c = text; *c; ++c) out << static_cast<char>(*c);
        out << "\n";
    }
    void image(irr::gui::IGUIImage* image) {
        out << "image " << textureName(image->getImage()) << " " << rect(image->getAbsolutePosition()) << " "
            << hex(image->getColor()) << " " << image->isAlphaChannelUsed() << " " << image->isImageScaled() << "\n";
    }
    void other(int type) { out << "other " << type << "\n"; }

private:
    std::string textureName(const irr::video::ITexture* texture) {
        if (!texture) return "-";
        if (std::find(textures.begin(), textures.end(), texture) == textures.end()) textures.push_back(texture);
        return texture->getName().getPath().c_str();
    }
    static std::string vec(const irr::core::vector3df& v) {
        char text[96];
        std::snprintf(text, sizeof text, "%.9g %.9g %.9g", v.X, v.Y, v.Z);
        return text;
    }
    static std::string hex(irr::video::SColor c) {
        char text[16];
        std::snprintf(text, sizeof text, "%08x", c.color);
        return text;
    }
    static std::string rect(const irr::core::recti& r) {
        char text[64];
        std::snprintf(text, sizeof text, "%d %d %d %d", r.UpperLeftCorner.X, r.UpperLeftCorner.Y, r.LowerRightCorner.X,
                      r.LowerRightCorner.Y);
        return text;
    }
    std::ostream& out;
    std::vector<const irr::video::ITexture*> textures;
};

} // namespace bench
