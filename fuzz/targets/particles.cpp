// The particle description reader: a description either yields a configuration that a particle system
// can run and draw for a while without undefined behaviour, or is refused with a reason.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "fw/DrawList.h"
#include "fw/Particles.h"
#include "fw/Ref.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    fw::ParticleConfig config;
    std::string error;
    if (!fw::ParticleSystem::parseConfig(text, config, error)) {
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    FUZZ_CHECK(config.maxParticles >= 0 && config.maxParticles <= 10000);
    FUZZ_CHECK(!config.textureFile.empty());
    FUZZ_CHECK(std::isfinite(config.emissionRate));

    fw::ParticleSystem* system = fw::ParticleSystem::createWithConfig(config, nullptr, "fuzz");
    FUZZ_CHECK(system != nullptr);
    system->retain();
    system->setSeed(uint64_t(size) + 1);
    system->resetSystem();
    fw::DrawList list;
    // Half a second of simulation, drawn every few frames.
    for (int frame = 0; frame < 30; ++frame) {
        system->update(1.f / 60.f);
        FUZZ_CHECK(system->particleCount() <= size_t(config.maxParticles));
        if (frame % 10 == 9) system->draw(list, fw::Affine(), 1.f);
    }
    system->release();
    fw::AutoreleasePool::instance().drain();
    return 0;
}
