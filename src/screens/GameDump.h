// The "game" block of the automation state dump, present while a play scene is the running scene.
#pragma once

#include <string>

class GameScene;

// Registers the block (once; later calls do nothing). The play scene calls it when it is first made.
void registerGameDump();
// The block for one scene as JSON text: {level, score, combo, shotCount, advanceState, gameOver, highcol,
// rowCount, board (20 strings of 9: '.' empty, else the kind's digit), liveBubbles, ready {kind, x, y},
// wait {kind, x, y}, direction [x, y], flying, cannonRotation}.
std::string gameDumpJson(const GameScene& scene);
