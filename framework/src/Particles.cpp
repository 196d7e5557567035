// Particle systems: the description reader, the emitter and the simulation (gravity and radius modes),
// and one quad a particle.
#include "fw/Particles.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <new>

#include "fw/DrawList.h"
#include "fw/Files.h"
#include "fw/Log.h"
#include "fw/PropertyList.h"
#include "fw/Texture.h"

namespace fw {

namespace {

// Turns a property list text into a ParticleConfig and runs particle systems from such configs.
// parseConfig reads and checks the values and clampToUsable limits them; create adds the texture
// and keeps the result in a cache, so later systems of the same file skip the reading. Once
// onEnter has scheduled it, update does a frame's work in a fixed order: emit, test the duration,
// age and move the particles, then remove the finished node. draw changes nothing in the system.
// Positions are relative to the emitter, and draw applies the world transform.
constexpr int kMaxParticles = 10000;
// Description values beyond this are damage, not effects.
constexpr double kMaxValue = 1e7;
constexpr float kPi = 3.14159265358979323846f;

float degToRad(float d) { return d * kPi / 180.f; }

float clamp01(float v) { return v > 0.f ? (v < 1.f ? v : 1.f) : 0.f; }  // NaN -> 0

// Rounds to the nearest step: 0.5 gives 127.5 and so 128. The clamp comes first, so the result
// fits a byte even for colors that drifted outside 0 to 1 in update.
uint8_t toByte(float unit) { return uint8_t(std::lround(clamp01(unit) * 255.f)); }

// The splitmix64 step: neighbouring inputs such as 1, 2 and 3 come out as unrelated bit patterns,
// so systems made one after another do not look alike.
uint64_t splitMix(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// The sequence starts at zero in each run, so the n-th system made gets the same seed every time.
// Zero is replaced because nextUnit could never leave it: shifts, xors and the product of zero
// stay zero.
uint64_t nextSeed() {
    static uint64_t sequence = 0;
    uint64_t s = splitMix(++sequence);
    return s ? s : 1;
}

// xorshift64*: [0, 1) in 24 bits.
inline float nextUnit(uint64_t& state) {
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    const uint64_t v = state * 2685821657736338717ull;
    // The top 24 bits fit a float exactly. The largest result is 16777215 / 16777216, so rounding
    // cannot produce 1.
    return float(v >> 40) / 16777216.f;
}

// Reads single values into fields that already hold their defaults. A missing key leaves its field
// alone and counts as success; a value that is present but unusable sets the error, naming the
// key, and returns false.
struct Reader {
    const PlistValue& dict;
    std::string& error;

    bool number(const char* key, float& out) {
        const PlistValue& v = dict[key];
        if (v.type() == PlistValue::Type::Null) return true;  // keep the default
        // NaN serves as the "no number" mark, since asDouble hands back its default for text that
        // is not numeric, booleans and containers. A numeric string such as "12" is accepted.
        const double kNaN = std::nan("");
        double d = v.asDouble(kNaN);
        if (std::isnan(d)) {
            error = std::string("\"") + key + "\" is not a number";
            return false;
        }
        if (std::fabs(d) > kMaxValue) {
            error = std::string("\"") + key + "\" is out of range";
            return false;
        }
        out = float(d);
        return true;
    }
    // Goes through number, so a fraction is accepted and cut towards zero: 2.7 becomes 2. The
    // range is tested before the cut, so -0.5 fails against a lower bound of 0. Bounds must be
    // exact as floats, which holds for the ones used here.
    bool integer(const char* key, int& out, int lo, int hi) {
        float f = float(out);
        if (!number(key, f)) return false;
        if (f < float(lo) || f > float(hi)) {
            error = std::string("\"") + key + "\" is out of range";
            return false;
        }
        out = int(f);
        return true;
    }
    bool color(const char* prefix, Color4F& out) {
        std::string p(prefix);
        return number((p + "Red").c_str(), out.r) && number((p + "Green").c_str(), out.g) &&
               number((p + "Blue").c_str(), out.b) && number((p + "Alpha").c_str(), out.a);
    }
};

}  // namespace

namespace {

// Holds the values that decide how long an effect runs and how much it makes to what an effect can use,
// naming each one that was changed.
void clampToUsable(ParticleConfig& c, std::string& clamped) {
    // The list stays empty when nothing was changed; readDescription relies on that to decide
    // whether to warn.
    auto note = [&](const char* name) { clamped += (clamped.empty() ? "" : ", ") + std::string(name); };
    using P = ParticleSystem;
    if (c.maxParticles > P::kMostParticles) {
        c.maxParticles = P::kMostParticles;
        note("maxParticles");
    }
    if (c.life < 0 || c.life > P::kLongestLife) {
        c.life = std::clamp(c.life, 0.f, P::kLongestLife);
        note("particleLifespan");
    }
    // addParticle adds up to the full variance to the life, so both together must stay within the
    // limit. If the limit were 60, a life of 50 would leave room for 10, and a variance of -20
    // would become -10. The life has to be clamped first, or the room could be negative.
    const float room = P::kLongestLife - c.life;
    if (std::fabs(c.lifeVar) > room) {
        c.lifeVar = c.lifeVar < 0 ? -room : room;
        note("particleLifespanVariance");
    }
    // Only the upper end is held, because a negative duration means that emission has no time
    // limit.
    if (c.duration > P::kLongestDuration) {
        c.duration = P::kLongestDuration;
        note("duration");
    }
    if (c.emissionRate > P::kMostEmissionRate) {
        c.emissionRate = P::kMostEmissionRate;
        note("emissionRate");
    }
    // A size and its variance together never pass the largest size (each drawn particle costs its area).
    auto holdSize = [&](float& size, float& variance, const char* sizeName, const char* varianceName) {
        if (std::fabs(size) > P::kLargestSize) {
            size = std::clamp(size, -P::kLargestSize, P::kLargestSize);
            note(sizeName);
        }
        const float left = P::kLargestSize - std::fabs(size);
        if (std::fabs(variance) > left) {
            variance = variance < 0 ? -left : left;
            note(varianceName);
        }
    };
    holdSize(c.startSize, c.startSizeVar, "startParticleSize", "startParticleSizeVariance");
    // An end size of exactly -1 is a mark for "same as the start size", not a size. Clamping it
    // could turn it into a real value, and addParticle tests for it by equality.
    if (c.endSize != -1.f) holdSize(c.endSize, c.endSizeVar, "finishParticleSize", "finishParticleSizeVariance");
}

}  // namespace

// Writes out only when the whole description is usable; on failure it is untouched and error says
// why. Limits that had to be applied are not failures: their names go to clamped, which may be
// null.
bool ParticleSystem::parseConfig(const std::string& plistText, ParticleConfig& out, std::string& error,
                                 std::string* clamped) {
    PlistValue root;
    if (!parsePropertyList(plistText, root, error)) return false;
    if (!root.isDict()) {
        error = "the description is not a dictionary";
        return false;
    }
    if (!root.has("maxParticles")) {
        error = "no \"maxParticles\"";
        return false;
    }
    ParticleConfig c;
    Reader r{root, error};
    Color4F zero{0, 0, 0, 0};
    c.startColorVar = zero;
    c.endColorVar = zero;
    // Stays negative when the key is absent, which makes the rate be derived below.
    float emissionRate = -1;
    // The chain stops at the first failure, so the error names the first bad key in this order.
    // Keys that are absent keep the defaults of ParticleConfig, or zero for the two color
    // variances.
    bool ok =
        r.integer("maxParticles", c.maxParticles, 0, kMaxParticles) && r.number("duration", c.duration) &&
        r.integer("emitterType", c.emitterType, 0, 1) && r.number("angle", c.angle) &&
        r.number("angleVariance", c.angleVar) && r.number("speed", c.speed) && r.number("speedVariance", c.speedVar) &&
        r.number("particleLifespan", c.life) && r.number("particleLifespanVariance", c.lifeVar) &&
        r.color("startColor", c.startColor) && r.color("startColorVariance", c.startColorVar) &&
        r.color("finishColor", c.endColor) && r.color("finishColorVariance", c.endColorVar) &&
        r.number("startParticleSize", c.startSize) && r.number("startParticleSizeVariance", c.startSizeVar) &&
        r.number("finishParticleSize", c.endSize) && r.number("finishParticleSizeVariance", c.endSizeVar) &&
        r.number("sourcePositionVariancex", c.posVar.x) && r.number("sourcePositionVariancey", c.posVar.y) &&
        r.number("gravityx", c.gravity.x) && r.number("gravityy", c.gravity.y) &&
        r.number("radialAcceleration", c.radialAccel) && r.number("radialAccelVariance", c.radialAccelVar) &&
        r.number("tangentialAcceleration", c.tangentialAccel) &&
        r.number("tangentialAccelVariance", c.tangentialAccelVar) && r.number("maxRadius", c.maxRadius) &&
        r.number("maxRadiusVariance", c.maxRadiusVar) && r.number("minRadius", c.minRadius) &&
        r.number("rotatePerSecond", c.rotatePerSecond) && r.number("rotatePerSecondVariance", c.rotatePerSecondVar) &&
        r.number("rotationStart", c.spinStart) && r.number("rotationStartVariance", c.spinStartVar) &&
        r.number("rotationEnd", c.spinEnd) && r.number("rotationEndVariance", c.spinEndVar) &&
        r.number("emissionRate", emissionRate) && r.integer("blendFuncSource", c.blendSrc, 0, 0xFFFF) &&
        r.integer("blendFuncDestination", c.blendDst, 0, 0xFFFF);
    if (!ok) return false;
    if (!isBlendFactor(c.blendSrc) || !isBlendFactor(c.blendDst)) {
        error = "unknown blend factor";
        return false;
    }
    // Every negative duration becomes the one value -1, which update treats as endless.
    if (c.duration < 0) c.duration = -1;
    // Without a rate of its own, an effect emits just enough to keep its full set alive: 100
    // particles living 2 seconds give 50 a second. This comes before clampToUsable so that a
    // derived rate is held to the limit as well. A life of zero or less gives rate 0, and update
    // then emits nothing.
    if (emissionRate > 0)
        c.emissionRate = emissionRate;
    else
        c.emissionRate = c.life > 0 ? float(c.maxParticles) / c.life : 0.f;
    std::string changed;
    clampToUsable(c, changed);
    if (clamped) *clamped = changed;
    c.textureFile = root["textureFileName"].asString();
    if (c.textureFile.empty()) {
        error = root.has("textureImageData") ? "embedded \"textureImageData\" is not supported: ship the picture "
                                               "as a file named by \"textureFileName\""
                                             : "no \"textureFileName\"";
        return false;
    }
    out = c;
    return true;
}

namespace {
// Descriptions already read, by resource folder and file: a landing bursts a dozen bubbles with the same
// few effects, and the win overlay makes the same three for every level. A description read well counts
// while the texture cache still holds its texture (emptying the cache reads the files afresh); one that
// could not be used is not tried again (its one log line is written).
struct ReadDescription {
    bool ok = false;
    ParticleConfig config;
    std::string texturePath;
    RefPtr<Texture> texture;
};
// By resource folder, then by file (a lookup builds no string).
std::map<std::string, std::map<std::string, ReadDescription>>& readDescriptions() {
    // Allocated once and never destroyed, so the textures held by the entries are not released
    // while static objects are being torn down.
    static auto* cache = new std::map<std::string, std::map<std::string, ReadDescription>>();
    return *cache;
}

// Returns an entry in every case; ok becomes true only at the very end, after both the description
// and its texture have loaded. Each failure writes one warning and leaves ok false, and create
// stores that entry too.
ReadDescription readDescription(const std::string& plistFile) {
    ReadDescription d;
    auto bytes = readResource(plistFile);
    if (!bytes) {
        warn("particle description not found: %s", plistFile.c_str());
        return d;
    }
    std::string error, clamped;
    if (!ParticleSystem::parseConfig(std::string(bytes->begin(), bytes->end()), d.config, error, &clamped)) {
        warn("malformed particle description %s: %s", plistFile.c_str(), error.c_str());
        return d;
    }
    if (!clamped.empty())
        warn("particle description %s: %s held to what an effect can use", plistFile.c_str(), clamped.c_str());
    d.texturePath = resourceFolder(plistFile) + d.config.textureFile;
    Texture* texture = TextureCache::instance().loadImage(d.texturePath, error);
    if (!texture) {
        warn("particle description %s: texture %s: %s", plistFile.c_str(), d.texturePath.c_str(), error.c_str());
        return d;
    }
    d.texture.reset(texture);
    d.ok = true;
    return d;
}
}  // namespace

ParticleSystem* ParticleSystem::create(const std::string& plistFile) {
    std::map<std::string, ReadDescription>& files = readDescriptions()[resourceRoot()];
    auto it = files.find(plistFile);
    // Entries that failed skip this test and stay as they are, so create returns null for them
    // without reading or logging again. If the fresh read fails, it replaces the good entry and
    // the file counts as failed from then on.
    if (it != files.end() && it->second.ok &&
        TextureCache::instance().get(it->second.texturePath) != it->second.texture.get())
        it->second = readDescription(plistFile);  // the texture cache was emptied: read afresh
    if (it == files.end()) it = files.emplace(plistFile, readDescription(plistFile)).first;
    const ReadDescription& d = it->second;
    return d.ok ? createWithConfig(d.config, d.texture.get(), plistFile) : nullptr;
}

// The caller gets an autoreleased object and must retain it, or add it to a parent, to keep it
// past the frame. Null comes back when memory or initWithConfig fails.
ParticleSystem* ParticleSystem::createWithConfig(const ParticleConfig& config, Texture* texture,
                                                 const std::string& name) {
    ParticleSystem* p = new (std::nothrow) ParticleSystem();
    if (p && p->initWithConfig(config, texture, name)) {
        p->autorelease();
        return p;
    }
    delete p;
    return nullptr;
}

ParticleSystem::ParticleSystem() : m_rng(nextSeed()) {}

ParticleSystem::~ParticleSystem() {
    if (m_texture) m_texture->release();
}

// Takes its own reference to the texture, given back in the destructor; a null texture is
// accepted. The config is copied, so the cached description in create is not affected by this
// system.
bool ParticleSystem::initWithConfig(const ParticleConfig& config, Texture* texture, const std::string& name) {
    FW_ASSERT(config.maxParticles >= 0 && config.maxParticles <= kMaxParticles, "maxParticles out of range");
    if (!Node::init()) return false;
    m_config = config;
    // parseConfig has already filled in the rate; this covers configs built in code and passed
    // straight to createWithConfig.
    if (m_config.emissionRate <= 0 && m_config.life > 0)
        m_config.emissionRate = float(m_config.maxParticles) / m_config.life;
    m_texture = texture;
    if (m_texture) m_texture->retain();
    m_name = name;
    // The particles' memory is taken when the first one is emitted, not here: a landing that bursts a
    // dozen bubbles makes a dozen systems in one frame.
    return true;
}

float ParticleSystem::random01() { return nextUnit(m_rng); }

float ParticleSystem::randomMinus1To1() { return nextUnit(m_rng) * 2.f - 1.f; }

void ParticleSystem::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

// Ends emission only. Particles already alive run out their time in update, and the automatic
// removal waits for the last of them.
void ParticleSystem::stopSystem() {
    m_active = false;
    m_elapsed = m_config.duration;
    m_emitCounter = 0;
}

// Starts the effect over and drops all live particles at once. A system that removed itself needs
// this call before it is added to a parent again: otherwise it is still inactive and empty, and
// its first update removes it once more.
void ParticleSystem::resetSystem() {
    m_active = true;
    m_elapsed = 0;
    m_emitCounter = 0;
    m_particles.clear();
}

// Draws one particle's random values and turns each start and end pair into a change per second,
// so update only has to add. The caller checks that there is room. Drawing a different number of
// random values here changes the look of everything emitted afterwards from the same seed.
void ParticleSystem::addParticle() {
    const ParticleConfig& c = m_config;
    uint64_t& rng = m_rng;
    auto spread = [&rng] { return nextUnit(rng) * 2.f - 1.f; };  // [-1, 1)
    Particle p;
    float life = c.life + c.lifeVar * spread();
    p.timeToLive = life > 0.f ? life : 0.f;
    p.pos = Vec2(c.posVar.x * spread(), c.posVar.y * spread());

    Color4F start{
        clamp01(c.startColor.r + c.startColorVar.r * spread()), clamp01(c.startColor.g + c.startColorVar.g * spread()),
        clamp01(c.startColor.b + c.startColorVar.b * spread()), clamp01(c.startColor.a + c.startColorVar.a * spread())};
    Color4F end{clamp01(c.endColor.r + c.endColorVar.r * spread()), clamp01(c.endColor.g + c.endColorVar.g * spread()),
                clamp01(c.endColor.b + c.endColorVar.b * spread()), clamp01(c.endColor.a + c.endColorVar.a * spread())};
    float startSize = c.startSize + c.startSizeVar * spread();
    p.size = startSize > 0.f ? startSize : 0.f;
    // By default the size stays constant: the end equals this particle's own drawn start size, so
    // deltaSize is 0.
    float endSize = p.size;
    if (c.endSize != -1.f) {
        endSize = c.endSize + c.endSizeVar * spread();
        if (endSize < 0.f) endSize = 0.f;
    }
    float spinStart = c.spinStart + c.spinStartVar * spread();
    float spinEnd = c.spinEnd + c.spinEndVar * spread();
    float angle = degToRad(c.angle + c.angleVar * spread());

    // With a size going from 30 to 10 over 2 seconds, inv is 0.5 and deltaSize is -10 a second.
    // The zero avoids a division by zero for a particle without any life, which is dropped at the
    // end of this method.
    float inv = p.timeToLive > 0.f ? 1.f / p.timeToLive : 0.f;
    p.color = start;
    p.deltaColor =
        Color4F{(end.r - start.r) * inv, (end.g - start.g) * inv, (end.b - start.b) * inv, (end.a - start.a) * inv};
    p.deltaSize = (endSize - p.size) * inv;
    p.rotation = spinStart;
    p.deltaRotation = (spinEnd - spinStart) * inv;

    if (c.emitterType == 0) {
        float speed = c.speed + c.speedVar * spread();
        p.dir = Vec2(std::cos(angle) * speed, std::sin(angle) * speed);
        p.radialAccel = c.radialAccel + c.radialAccelVar * spread();
        p.tangentialAccel = c.tangentialAccel + c.tangentialAccelVar * spread();
    } else {
        float startRadius = c.maxRadius + c.maxRadiusVar * spread();
        p.radius = startRadius;
        // The radius runs from around maxRadius to minRadius within the particle's life: 100 to 20
        // in 4 seconds is -20 a second.
        p.deltaRadius = (c.minRadius - startRadius) * inv;
        p.angle = angle;
        p.degreesPerSecond = degToRad(c.rotatePerSecond + c.rotatePerSecondVar * spread());
        // Replaces the position drawn above, so the source position variance has no effect in
        // radius mode. The minus signs put angle 0 on the left of the emitter; update must use the
        // same formula, or particles would jump on their first step.
        p.pos = Vec2(-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius);
    }
    // A large variance can draw a life of zero or less: life 1 with variance 2 and a draw of -0.75
    // gives -0.5. Nothing is stored then, so a call does not always make the set grow.
    if (p.timeToLive > 0.f) m_particles.push_back(p);
}

void ParticleSystem::update(float dt) {
    const ParticleConfig& c = m_config;
    const size_t maxCount = size_t(c.maxParticles);
    if (m_active && c.emissionRate > 0) {
        // Room for the full set is taken once, at the first emission, so the pushes below never
        // move the particles.
        if (m_particles.capacity() < maxCount) m_particles.reserve(maxCount);
        double rate = 1.0 / double(c.emissionRate);
        // The counter holds seconds not yet turned into particles. At 50 a second one particle
        // costs 0.02, so a step of 0.05 emits two and carries 0.01 over. While the set is full the
        // counter stands still, so that waiting time is not saved up for a burst.
        if (m_particles.size() < maxCount) m_emitCounter += dt;
        // Needed because addParticle may store nothing: the size test alone would not bound the
        // loop after a very long step.
        size_t budget = maxCount;  // never more than a full set in one step
        // The small tolerance lets a particle out on time when repeated subtraction has left the
        // counter a hair below the interval. It can push the counter slightly under zero, which is
        // put right after the loop.
        while (m_particles.size() < maxCount && budget > 0 && m_emitCounter >= rate * (1.0 - 1e-6)) {
            addParticle();
            m_emitCounter -= rate;
            --budget;
        }
        if (m_emitCounter < 0) m_emitCounter = 0;
    }
    if (m_active) {
        m_elapsed += dt;
        // Tested after emitting, so even a duration of 0 gets the particles of one step. They are
        // aged in that same step, too.
        if (c.duration >= 0 && m_elapsed >= double(c.duration)) stopSystem();
    }

    for (size_t i = 0; i < m_particles.size();) {
        Particle& p = m_particles[i];
        p.timeToLive -= dt;
        if (p.timeToLive <= 0.f) {
            // The last particle fills the gap, which makes removal cheap but does not keep the
            // order. The index stays where it is, because the particle moved here has not been
            // updated yet.
            p = m_particles.back();
            m_particles.pop_back();
            continue;
        }
        if (c.emitterType == 0) {
            Vec2 acc = c.gravity;
            // Without radial and tangential acceleration (most effects) the sum is the gravity alone.
            if (p.radialAccel != 0.f || p.tangentialAccel != 0.f) {
                // Exactly on the emitter there is no outward direction, so both accelerations are
                // zero there instead of dividing by zero.
                Vec2 radial(0, 0);
                const float len = p.pos.length();
                if (len > 0.f) {
                    const float inv = 1.f / len;
                    radial = Vec2(p.pos.x * inv, p.pos.y * inv);
                }
                // The outward direction turned a quarter counterclockwise: (1, 0) becomes (0, 1).
                Vec2 tangential(-radial.y, radial.x);
                acc = radial * p.radialAccel + tangential * p.tangentialAccel + c.gravity;
            }
            // The velocity changes first and the position uses the new one. From rest, with
            // gravity -100 and a step of 0.1, the velocity becomes -10 and the particle moves by
            // -1. Swapping the two lines would change every path.
            p.dir = p.dir + acc * dt;
            p.pos = p.pos + p.dir * dt;
        } else {
            p.angle += p.degreesPerSecond * dt;
            p.radius += p.deltaRadius * dt;
            p.pos = Vec2(-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius);
        }
        p.color.r += p.deltaColor.r * dt;
        p.color.g += p.deltaColor.g * dt;
        p.color.b += p.deltaColor.b * dt;
        p.color.a += p.deltaColor.a * dt;
        p.size += p.deltaSize * dt;
        if (p.size < 0.f) p.size = 0.f;
        p.rotation += p.deltaRotation * dt;
        ++i;
    }

    // Reached both when the duration ran out and after stopSystem. Nothing after removeFromParent
    // may depend on the parent, so this stays the last step of update.
    if (!m_active && m_particles.empty() && m_autoRemove && m_parent) {
        unscheduleUpdate();
        // Keep this object alive until the end of the frame: we are inside our own update.
        retain();
        autorelease();
        removeFromParent();
    }
}

void ParticleSystem::draw(DrawList& list, const Affine& worldTransform, float opacity) {
    if (m_particles.empty()) return;
    float nodeAlpha = clamp01(opacity);
    DrawCommand cmd;
    cmd.texture = m_texture;
    // The corners run from lower left counterclockwise, and v grows downwards in the picture, so
    // the lower corners take v = 1 and the picture stands upright.
    cmd.uvs[0] = Vec2(0, 1);
    cmd.uvs[1] = Vec2(1, 1);
    cmd.uvs[2] = Vec2(1, 0);
    cmd.uvs[3] = Vec2(0, 0);
    cmd.blendSrc = m_config.blendSrc;
    cmd.blendDst = m_config.blendDst;
    for (const Particle& p : m_particles) {
        float h = p.size * 0.5f;
        // Clockwise rotation in a y-up space.
        float rad = -degToRad(p.rotation);
        float cs = std::cos(rad), sn = std::sin(rad);
        const Vec2 local[4] = {Vec2(-h, -h), Vec2(h, -h), Vec2(h, h), Vec2(-h, h)};
        for (int k = 0; k < 4; ++k) {
            // At 90 degrees cs is 0 and sn is -1, so the upper right corner (h, h) lands at (h,
            // -h), the lower right. The rotation comes before the world transform, so a scaled or
            // turned node carries its particles along.
            Vec2 q(p.pos.x + local[k].x * cs - local[k].y * sn, p.pos.y + local[k].x * sn + local[k].y * cs);
            cmd.corners[k] = worldTransform.apply(q);
        }
        // The node's color tints red, green and blue, while its opacity acts on alpha alone. A red
        // of 0.5 under a node red of 128 gives 64.
        cmd.color = Color4B(toByte(p.color.r * float(m_color.r) / 255.f), toByte(p.color.g * float(m_color.g) / 255.f),
                            toByte(p.color.b * float(m_color.b) / 255.f), toByte(p.color.a * nodeAlpha));
        list.add(cmd);
    }
}

}  // namespace fw
