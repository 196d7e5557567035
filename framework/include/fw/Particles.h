// Particle systems loaded from description files.
//
// A description is a property list with the widely used particle keys: "maxParticles", "duration" (-1 =
// for ever), "emitterType" (0 gravity, 1 radius), "angle", "angleVariance", "speed", "speedVariance",
// "particleLifespan", "particleLifespanVariance", "startColorRed/Green/Blue/Alpha" and their "...Variance"
// keys, "finishColor..." likewise, "startParticleSize", "startParticleSizeVariance", "finishParticleSize",
// "finishParticleSizeVariance", "sourcePositionVariancex/y", "gravityx", "gravityy",
// "radialAcceleration", "radialAccelVariance", "tangentialAcceleration", "tangentialAccelVariance",
// "maxRadius", "maxRadiusVariance", "minRadius", "rotatePerSecond", "rotatePerSecondVariance",
// "rotationStart", "rotationStartVariance", "rotationEnd", "rotationEndVariance", "blendFuncSource",
// "blendFuncDestination", "textureFileName" (relative to the description's folder) and optionally
// "emissionRate" (default maxParticles / particleLifespan).
//
// Particles live in the system's own space: they follow the node when it moves. A description without
// "textureFileName" is refused (embedded "textureImageData" is not read: we ship pictures as files).
//
// The system simulates with the frame time on the scheduler (it stands still while the director is
// paused) and draws one quad a particle. Its random numbers come from its own generator, never from the C
// library's, so effects do not change the game's sequence of bubble colours.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fw/Node.h"

namespace fw {

class Texture;

struct ParticleConfig {
    int maxParticles = 0;
    float duration = -1;
    int emitterType = 0;
    float angle = 0, angleVar = 0, speed = 0, speedVar = 0;
    float life = 1, lifeVar = 0;
    Color4F startColor, startColorVar, endColor, endColorVar;
    float startSize = 0, startSizeVar = 0, endSize = -1, endSizeVar = 0;
    Vec2 posVar;
    Vec2 gravity;
    float radialAccel = 0, radialAccelVar = 0, tangentialAccel = 0, tangentialAccelVar = 0;
    float maxRadius = 0, maxRadiusVar = 0, minRadius = 0, rotatePerSecond = 0, rotatePerSecondVar = 0;
    float spinStart = 0, spinStartVar = 0, spinEnd = 0, spinEndVar = 0;
    float emissionRate = 0;
    int blendSrc = 0x0302, blendDst = 1;
    std::string textureFile;
};

class ParticleSystem : public Node {
public:
    // Null with one log line naming the file when it is missing, malformed or its texture is missing (the
    // first time: a file is read once per resource folder and kept while its texture stays loaded).
    static ParticleSystem* create(const std::string& plistFile);
    static ParticleSystem* createWithConfig(const ParticleConfig& config, Texture* texture, const std::string& name);
    ~ParticleSystem() override;

    // Parses a description (for tests and fuzzers); false with `error` set. Values beyond what an effect
    // can use are held to it (see kLongestLife and the others) and named in `clamped` ("particleLifespan,
    // emissionRate"), so every particle dies and every effect with a duration ends.
    static bool parseConfig(const std::string& plistText, ParticleConfig& out, std::string& error,
                            std::string* clamped = nullptr);
    static constexpr float kLongestLife = 10.f;         // seconds a particle may live, variance included
    static constexpr float kLongestDuration = 60.f;     // seconds an effect with a duration may emit
    static constexpr float kMostEmissionRate = 1000.f;  // particles a second
    static constexpr int kMostParticles = 2000;         // alive at once
    static constexpr float kLargestSize = 1024.f;       // points across, variance included (the field is 480)

    void onEnter() override;
    void update(float dt) override;
    void draw(DrawList& list, const Affine& worldTransform, float opacity) override;
    std::string imageName() const override { return m_name; }

    void stopSystem();
    void resetSystem();
    bool isActive() const { return m_active; }
    size_t particleCount() const { return m_particles.size(); }
    // Removes itself from its parent once the duration has passed and the last particle died.
    void setAutoRemoveOnFinish(bool on) { m_autoRemove = on; }
    const ParticleConfig& config() const { return m_config; }

    // Re-seeds the system's own random generator (each system starts from a seed of its own, drawn from
    // a process-wide sequence, so a session replays identically).
    void setSeed(uint64_t seed) { m_rng = seed ? seed : 1; }

private:
    ParticleSystem();
    bool initWithConfig(const ParticleConfig& config, Texture* texture, const std::string& name);
    float random01();         // [0, 1)
    float randomMinus1To1();  // [-1, 1)
    void addParticle();

    struct Particle {
        Vec2 pos;  // relative to the emitter (the node's origin)
        Color4F color, deltaColor;
        float size = 0, deltaSize = 0;
        float rotation = 0, deltaRotation = 0;
        float timeToLive = 0;
        // gravity mode
        Vec2 dir;
        float radialAccel = 0, tangentialAccel = 0;
        // radius mode
        float angle = 0, degreesPerSecond = 0, radius = 0, deltaRadius = 0;
    };
    ParticleConfig m_config;
    Texture* m_texture = nullptr;  // retained
    std::string m_name;
    std::vector<Particle> m_particles;
    double m_elapsed = 0, m_emitCounter = 0;
    bool m_active = true, m_autoRemove = false;
    uint64_t m_rng = 1;
};

}  // namespace fw
