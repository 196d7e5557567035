/*
 * Makes particle effects from description files. makeEffect looks the file up in a map shared by
 * the whole process and calls load when there is no entry, or when the entry came from another
 * resource root. Each effect is then built from the stored config and texture. A failed load is
 * stored as well, so a broken file is not read again until the root changes.
 */
#include "gameplay/Effects.h"

#include <map>

#include "fw/Files.h"
#include "fw/Log.h"
#include "fw/Particles.h"
#include "fw/Ref.h"
#include "fw/Texture.h"

namespace {
struct Prototype {
    std::string root;  // the resource folder it was read from
    bool ok = false;
    fw::ParticleConfig config;
    fw::RefPtr<fw::Texture> texture;  // kept even if the texture cache is emptied
};

// Keyed by file; a prototype read from another resource folder than today's is read afresh.
std::map<std::string, Prototype>& prototypes() {
    // Allocated once and not deleted, so no static destructor releases the held textures at
    // program exit.
    static auto* cache = new std::map<std::string, Prototype>();
    return *cache;
}

Prototype load(const std::string& file) {
    Prototype p;
    auto bytes = fw::readResource(file);
    if (!bytes) {
        fw::log("particle description not found: %s", file.c_str());
        return p;
    }
    std::string error;
    if (!fw::ParticleSystem::parseConfig(std::string(bytes->begin(), bytes->end()), p.config, error)) {
        fw::log("malformed particle description %s: %s", file.c_str(), error.c_str());
        return p;
    }
    const std::string texturePath = fw::resourceFolder(file) + p.config.textureFile;
    fw::Texture* texture = fw::TextureCache::instance().loadImage(texturePath, error);
    if (!texture) {
        fw::log("particle description %s: texture %s: %s", file.c_str(), texturePath.c_str(), error.c_str());
        return p;
    }
    p.texture.reset(texture);
    p.ok = true;
    return p;
}
}  // namespace

fw::ParticleSystem* makeEffect(const std::string& plistFile) {
    const std::string& root = fw::resourceRoot();
    auto it = prototypes().find(plistFile);
    if (it == prototypes().end()) {
        it = prototypes().emplace(plistFile, load(plistFile)).first;
        // load leaves root unset; without this line the next call could take the entry for another
        // folder's and read the file again.
        it->second.root = root;
    } else if (it->second.root != root) {
        it->second = load(plistFile);
        it->second.root = root;
    }
    const Prototype& p = it->second;
    if (!p.ok) return nullptr;
    return fw::ParticleSystem::createWithConfig(p.config, p.texture.get(), plistFile);
}
