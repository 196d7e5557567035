// Functions the page calls (exported from the program: Module._qv_stateJson() and so on).
//
// The first four serve tests, benchmarks and anyone inspecting a running game from the browser's console:
//
//     JSON.parse(UTF8ToString(Module._qv_stateJson())).scene.type     // "StartLayer"
//
// The other two are the page's side of the backend (its history entry and its sound code).
#pragma once

#include <cstdint>

extern "C" {

// The automation state dump (see fw/automation/Automation.h) as JSON text. The pointer stays valid until
// the next call.
const char* qv_stateJson();

// Non-zero stops the game's frames (the page keeps showing the last picture; input waits in the queue);
// zero lets them run again from the moment of the call.
void qv_setFrozen(int frozen);

// The CPU rasteriser's picture (fw/render/Picture.h) of the draw list that was drawn last:
// width x height RGBA, rows top to bottom. Null when no frame has been drawn yet. The pointer stays
// valid until the next call.
const uint8_t* qv_rasterize(int width, int height);

// What the frames have cost, for the browser's benchmark: seven numbers, valid until the next call:
// game frames run, frames drawn (the others were unchanged and drew nothing), the share of the picture's
// pixels the last drawn frame drew again, the sum of that share over every drawn frame, 1 while a
// screen transition runs (else 0), a number that changes when the running scene does, and the calls
// into the browser of every drawn frame summed (GL draw calls, or boxes put on the 2D canvas where the
// page draws with the game's own rasteriser).
const double* qv_drawStats();

// The browser stepped back from the page's own history entry: the Back key.
void qv_webBackNavigation();

// One line for the framework's log, from the page's script: a debug line, or a warning for the player.
void qv_webLog(const char* line);
void qv_webWarn(const char* line);
}
