// Where the play scene of a player's level leaves to: the screen that opened it (the editor after Test,
// the list of the player's levels after Play) rather than the start screen. A test also leaves at once on
// the Back key, without the pause panel, so the editor comes back with its layout as it was.
#pragma once

#include <functional>

#include "fw/Node.h"

namespace levelexit {

using SceneMaker = std::function<fw::Node*()>;

// From now on a player's level leaves to what `maker` builds; `backLeaves`: the Back key leaves at once.
void set(SceneMaker maker, bool backLeaves);
void clear();
// The screen to show when `level` ends or is left: null for a built-in level or when none was set (the
// caller shows its own, the start screen).
fw::Node* sceneAfter(int level);
bool backLeavesAtOnce(int level);

}  // namespace levelexit
