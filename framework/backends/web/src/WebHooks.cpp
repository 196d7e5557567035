// The functions the page calls (see fw/web/WebHooks.h).
#include "fw/web/WebHooks.h"

#include <emscripten.h>

#include <cstdint>
#include <string>
#include <vector>

#include "WebSession.h"
#include "fw/Director.h"
#include "fw/Log.h"
#include "fw/automation/Automation.h"
#include "fw/render/Picture.h"

extern "C" {

EMSCRIPTEN_KEEPALIVE const char* qv_stateJson() {
    // Static, so the text outlives the call; the next call overwrites it, and a pointer kept from
    // before may dangle.
    static std::string text;
    text = fw::automation::dumpStateJson();
    return text.c_str();
}

EMSCRIPTEN_KEEPALIVE void qv_setFrozen(int frozen) {
    if (fw::web::WebSession* s = fw::web::session()) {
        s->frozen = frozen != 0;
        // Thawed: the time spent frozen is not owed to the game.
        s->pacer.skipTo(emscripten_get_now() / 1000.0);
    }
}

// Draws the last frame's draw list again at the asked size, so it needs no read-back from the
// canvas. Null before the first drawn frame or for a size of zero or less.
EMSCRIPTEN_KEEPALIVE const uint8_t* qv_rasterize(int width, int height) {
    static std::vector<uint8_t> pixels;
    fw::web::WebSession* s = fw::web::session();
    if (!s || s->drawing.framesDrawn() == 0 || width <= 0 || height <= 0) return nullptr;
    fw::render::Image image = fw::render::rasterize(s->drawing.lastDrawList(), width, height);
    pixels = std::move(image.rgba);
    return pixels.data();
}

EMSCRIPTEN_KEEPALIVE const double* qv_drawStats() {
    // The caller reads these by position, so the order must stay; each call refills the same
    // array.
    static double stats[7];
    fw::web::WebSession* s = fw::web::session();
    if (!s || !s->drawing.renderer()) return nullptr;
    stats[0] = double(fw::Director::instance().frameCount());
    stats[1] = double(s->drawing.framesDrawn());
    stats[2] = double(s->drawing.redrawnShare());
    // A running sum: if it grows by 3 while stats[1] grows by 12, those frames redrew a quarter on
    // average.
    stats[3] = s->redrawnShares;
    stats[4] = fw::Director::instance().isTransitioning() ? 1.0 : 0.0;
    stats[5] = double(reinterpret_cast<uintptr_t>(fw::Director::instance().getRunningScene()));
    stats[6] = s->drawCalls;
    return stats;
}

// Passed through "%s" so a percent sign in the line is not taken as a format.
EMSCRIPTEN_KEEPALIVE void qv_webLog(const char* line) { fw::log("%s", line ? line : ""); }

EMSCRIPTEN_KEEPALIVE void qv_webWarn(const char* line) { fw::warn("%s", line ? line : ""); }

}  // extern "C"
