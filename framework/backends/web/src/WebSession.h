// The running page's state, shared by the frame loop (WebApp.cpp) and the page's hooks (WebHooks.cpp).
#pragma once

#include "WebDrawing.h"
#include "WebInput.h"
#include "fw/FramePacer.h"
#include "fw/Platform.h"
#include "fw/Session.h"

namespace fw::web {

struct WebSession {
    WebDrawing drawing;
    bool contextLost = false;  // the GL way's context, until it is back
    Session session;
    WebInput input;
    FramePacer pacer;  // game frames as the page's animation frames bring them due
    bool frozen = false;
    bool ended = false;
    bool firstFrameMarked = false;
    bool frameAhead = false;   // a release ran the game frame due next before its animation frame came
    double redrawnShares = 0;  // the share of the picture each drawn frame drew again, summed
    double drawCalls = 0;      // GL draw calls (or boxes put on the 2D canvas) of every drawn frame, summed
};

// The session while the game runs in the page, else null.
WebSession* session();

}  // namespace fw::web
