/*
 * Loads meshes for the scene after a file check, and later frees them together with their
 * textures. Nodes with nothing to show share one empty mesh, which releaseNodeMesh takes as a sign
 * that there is nothing to free. Textures go after their mesh has left the cache, so the meshes
 * still cached tell which textures must stay.
 */
#include "shell/SceneMeshes.h"

#include "shell/MeshFileCheck.h"

#include <algorithm>
#include <vector>

namespace vc {

namespace {

// Every texture of every layer of the mesh's buffers, once per use.
template <typename Visit>
void forEachTexture(irr::scene::IMesh* mesh, Visit visit) {
    for (irr::u32 b = 0; mesh && b < mesh->getMeshBufferCount(); ++b)
        for (irr::u32 layer = 0; layer < irr::video::MATERIAL_MAX_TEXTURES; ++layer)
            if (irr::video::ITexture* texture = mesh->getMeshBuffer(b)->getMaterial().getTexture(layer)) visit(texture);
}

bool usesTexture(irr::scene::IMesh* mesh, const irr::video::ITexture* texture) {
    bool used = false;
    forEachTexture(mesh, [&](irr::video::ITexture* t) { used = used || t == texture; });
    return used;
}

} // namespace

irr::scene::IAnimatedMesh* loadCheckedMesh(World& world, const char* file) {
    // A cached mesh skips the check, because the engine will not read its file again.
    if (!world.smgr->getMeshCache()->isMeshLoaded(file) && !meshFileIsWellFormed(file)) return nullptr;
    return world.smgr->getMesh(file);
}

irr::scene::IAnimatedMesh* emptyMesh() {
    // The creating reference is never dropped, so nodes can take and leave this mesh without
    // freeing it.
    static irr::scene::SAnimatedMesh* mesh = [] {
        irr::scene::SMesh* frame = new irr::scene::SMesh();
        irr::scene::SAnimatedMesh* animated = new irr::scene::SAnimatedMesh(frame);
        frame->drop();
        return animated;
    }();
    return mesh;
}

void releaseNodeMesh(World& world, irr::scene::IAnimatedMeshSceneNode* node) {
    irr::scene::IAnimatedMesh* mesh = node->getMesh();
    if (!mesh || mesh == emptyMesh()) return;
    // Gathered while the mesh still exists, and each once, since removing a texture twice would
    // use a freed pointer.
    std::vector<irr::video::ITexture*> textures;
    forEachTexture(mesh->getMesh(0), [&](irr::video::ITexture* texture) {
        if (std::find(textures.begin(), textures.end(), texture) == textures.end()) textures.push_back(texture);
    });
    // The node lets go first, so the cache holds the last reference and removing it frees the mesh.
    node->setMesh(emptyMesh());
    irr::scene::IMeshCache* cache = world.smgr->getMeshCache();
    cache->removeMesh(mesh);
    for (irr::video::ITexture* texture : textures) {
        bool shared = false;
        // Looks through cached meshes only; a texture set directly on a scene node does not count
        // as shared.
        for (irr::u32 i = 0; i < cache->getMeshCount() && !shared; ++i)
            shared = usesTexture(cache->getMeshByIndex(i)->getMesh(0), texture);
        if (!shared) world.driver->removeTexture(texture);
    }
}

} // namespace vc
