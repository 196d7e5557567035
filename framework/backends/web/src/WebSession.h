// The running page's state, shared by the frame loop (WebApp.cpp) and the page's hooks (WebHooks.cpp).
#pragma once

#include <emscripten/html5_webgl.h>

#include <memory>

#include "WebInput.h"
#include "fw/FramePacer.h"
#include "fw/Platform.h"
#include "fw/Session.h"
#include "fw/gles2/GlesRenderer.h"

namespace fw::web {

struct WebSession {
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
    bool contextLost = false;
    std::shared_ptr<gles2::GlesRenderer> renderer;
    Session session;
    WebInput input;
    FramePacer pacer;  // game frames as the page's animation frames bring them due
    bool frozen = false;
    bool ended = false;
    bool firstFrameMarked = false;
    double redrawnShares = 0;  // the share of the picture each drawn frame drew again, summed
    double drawCalls = 0;      // GL draw calls of every drawn frame, summed
};

// The session while the game runs in the page, else null.
WebSession* session();

}  // namespace fw::web
