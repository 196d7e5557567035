// Particle effects of the play scene, made from their description files. Each description is read and
// parsed once and kept (with its texture) for every later burst, so a landing that bursts many bubbles
// does not read and parse the same file again for each one.
#pragma once

#include <string>

namespace fw {
class ParticleSystem;
}

// A new effect from the description, or null (one log line per file, the first time) when it is missing
// or damaged.
fw::ParticleSystem* makeEffect(const std::string& plistFile);
