// The desktop window: SDL2 for the window and its events, SDL2_mixer for sound; drawing through GL with
// the shared GLES2 renderer, or, on a machine without graphics hardware, with the game's own rasteriser
// into the window's pixels (fw/render/CpuRenderer.h; QV_RENDERER=gl or =pixels chooses outright).
//
// - A 480 x 800 window (--window-size WxH, --fullscreen), resizable; the design keeps its shape, scaled
//   uniformly and centred between dark bands (fw/Viewport.h; --stretch stretches it over the whole
//   window). F11 is the fullscreen key, handed to the application (the game switches through its
//   settings, so the choice is kept); without one the window switches itself. The window shows the
//   application's icon.
// - The mouse is one finger (press, drag, release; a press in a band reaches nothing); touch screens give
//   their fingers; Escape and the Android back key are the Back key; the arrows, Space, Return, Tab and
//   Shift are keys; the wheel turns at the pointer.
// - Minimised or hidden is the background, restored or shown again the foreground; closing the window
//   ends the game.
// - 60 frames a second without busy-waiting: vsync where the display gives it, otherwise a sleep to the
//   next frame. The game's frame time is 1/60 s whatever happens. A frame whose draw list equals the one
//   shown last is neither drawn nor presented again.
// - No audio device: one warning line and the game runs silent.
// - The store lives in $XDG_DATA_HOME/quorvantile (default ~/.local/share/quorvantile) unless --data-dir
//   names another folder.
//
// Automation (--script, --frames, --dump, --screenshot): the same contract as the headless runner, in a
// real window at 60 frames a second. In such a run the clock is the virtual one (exactly 1/60 s a frame
// from --clock-start), so a scripted desktop run plays the same game as the same headless run, sound and
// host calls are recorded for the dump, and the program ends when the script and its extra frames are
// done. The screenshot is the last frame as the window shows it: the whole drawable, bands
// included.
#pragma once

#include <functional>

#include "fw/LaunchOptions.h"
#include "fw/Platform.h"

namespace fw::sdl2 {

// Returns the exit status: 0 on success, 2 on a bad script (nothing runs then), 1 when no window could
// be opened, the application did not launch or a dump or screenshot could not be written.
// `afterLaunch` (may be empty) runs once right after the application launched.
int runDesktop(const fw::LaunchOptions& options, const std::function<fw::Application*()>& makeApp,
               const std::function<void()>& afterLaunch);

}  // namespace fw::sdl2
