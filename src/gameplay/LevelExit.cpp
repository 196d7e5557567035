/*
 * Holds one scene maker and one Back-key flag for the whole program; set replaces both together,
 * clear drops them, and the queries answer only for levels::kCustomLevel while a maker is held.
 */
#include "gameplay/LevelExit.h"

#include "rules/Levels.h"

namespace levelexit {

namespace {
struct Exit {
    SceneMaker maker;
    bool backLeaves = false;
};
Exit& current() {
    static Exit exit;
    return exit;
}
}  // namespace

void set(SceneMaker maker, bool backLeaves) { current() = Exit{std::move(maker), backLeaves}; }

void clear() { current() = Exit(); }

fw::Node* sceneAfter(int level) {
    if (level != levels::kCustomLevel || !current().maker) return nullptr;
    // The maker is kept, so another call runs it again.
    return current().maker();
}

bool backLeavesAtOnce(int level) { return level == levels::kCustomLevel && current().maker && current().backLeaves; }

}  // namespace levelexit
