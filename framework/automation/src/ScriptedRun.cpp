// The driver of a scripted run.
#include "fw/automation/ScriptedRun.h"

#include <cstdio>

#include "fw/Director.h"
#include "fw/Files.h"
#include "fw/Log.h"
#include "fw/Session.h"
#include "fw/Store.h"
#include "fw/automation/Recording.h"
#include "fw/automation/Screenshot.h"

namespace fw::automation {

bool ScriptedRun::wanted(const RunOptions& options) {
    return !options.scriptPath.empty() || options.frames > 0 || !options.dumpPath.empty() ||
           !options.screenshotPath.empty();
}

bool ScriptedRun::load(const RunOptions& options, std::string& error) {
    Script script;
    if (!options.scriptPath.empty() && !Script::load(options.scriptPath, script, error)) return false;
    m_player = ScriptPlayer(std::move(script));
    m_dumpPath = options.dumpPath;
    m_screenshotPath = options.screenshotPath;
    m_pending = 0;
    m_scriptDone = false;
    m_extraFrames = options.frames;
    return true;
}

bool ScriptedRun::beforeFrame() {
    if (!m_scriptDone && m_pending == 0) {
        const int n = m_player.feed();
        if (n < 0)
            m_scriptDone = true;
        else
            m_pending = n;
    }
    if (!m_scriptDone) {
        --m_pending;
        return true;
    }
    if (m_extraFrames == 0) return false;
    --m_extraFrames;
    return true;
}

bool ScriptedRun::finish(const std::function<bool(const std::string& path)>& writeScreenshot) {
    while (!m_scriptDone && m_player.feed() >= 0) {}
    m_scriptDone = true;
    bool ok = m_player.ok();
    if (!m_dumpPath.empty() && !writeStateDump(m_dumpPath)) ok = false;
    if (!m_screenshotPath.empty()) {
        FW_ASSERT(writeScreenshot, "a run that takes a screenshot needs a way to write it");
        if (!writeScreenshot(m_screenshotPath)) ok = false;
    }
    // A run whose progress could not be kept does not pass for a good one (a save still waiting for a
    // store held by another program gets its last chance first).
    Store::instance().flushBeforeExit();
    if (Store::instance().hasSaveProblem()) {
        std::fprintf(stderr, "%s: %s\n", appInfo().name.c_str(), Store::instance().saveProblem().c_str());
        ok = false;
    }
    return ok;
}

bool writeRecordedScreenshot(const std::string& path) {
    // The design's own shape, at the pixels per point of the pictures shown (twice under --hd).
    const Size design = Director::instance().getWinSize();
    const int width = int(design.width * contentScale()), height = int(design.height * contentScale());
    RecordingRenderer* renderer = recordingRenderer();
    if (renderer && renderer->framesDrawn() > 0)
        return writePng(render::rasterize(renderer->lastDrawList(), width, height), path);
    DrawList list;  // no frame ran yet: draw what stands on the stage now
    Director::instance().drawScene(list);
    return writePng(render::rasterize(list, width, height), path);
}

}  // namespace fw::automation
