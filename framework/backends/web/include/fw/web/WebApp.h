// The game in a web page: emscripten's html5 callbacks, the frames drawn by the shared GLES2 renderer on
// a WebGL 1 context or, where WebGL would be a software rasteriser, by the game's own rasteriser on a 2D
// canvas (WebDrawing.h), Web Audio and localStorage.
//
// - The canvas "#canvas" fills the page; the design keeps its shape in it, scaled uniformly and centred
//   between dark bands (?stretch=1, which the page turns into --stretch, stretches it over all of it).
//   Its drawing buffer follows the canvas's size on the screen in device pixels.
// - The mouse is one finger (press on the canvas, drag, release anywhere; a press in a band reaches
//   nothing); on a touch screen the first finger down is the finger until it lifts. Escape and the
//   browser's back navigation are the Back key (the page keeps one history entry of its own, so stepping
//   back stays in the game). The arrows, Space, Enter, Tab and Shift are keys, the wheel scrolls.
// - A hidden page is the background, a visible one the foreground.
// - The game runs 60 frames a second of game time whatever the display's refresh rate: the page's
//   animation frames drive it and each runs as many 1/60 s frames as have come due (at most four; after a
//   longer stall the game simply carries on).
// - Music and effects play through Web Audio; the browser decodes the MP3 files. Browsers let sound start
//   only after the first gesture on the page: music asked for earlier starts then, effects asked for
//   earlier are dropped.
// - The store lives in localStorage under "NAME.store" (NAME: fw::appInfo().name); flush writes it there.
// - Resources are the files packed with the build, mounted at /resources (the resource option of the
//   command line does not apply).
// - The host bridge is absent: every call is a no-op with one debug line.
// - When the game ends (its exit button) the frame loop stops and the page says so.
#pragma once

#include <functional>
#include <string>

#include "fw/LaunchOptions.h"
#include "fw/Platform.h"

namespace fw::web {

// Sets everything up, launches the application and hands the frame loop to the browser. Returns 0 once
// the loop is installed (main() then returns while the page keeps running), 1 when the canvas cannot
// be drawn on (no WebGL where ?renderer=gl asks for it, no 2D context) or the application did not launch (the page
// shows why). `afterLaunch` (may be empty) runs once right after the application launched; options.level is honoured
// through it by the caller.
int runWeb(const fw::LaunchOptions& options, const std::function<fw::Application*()>& makeApp,
           const std::function<void()>& afterLaunch);

// Tells the page that the game will not start and why (the line a command line would print, e.g. a
// damaged level code): the page shows it in place of the game.
void showRefusal(const std::string& text);

}  // namespace fw::web
