// The autoplayer's driver: the command line, the headless session, playing a level through touches,
// and the report.
#include "autoplay/Autoplay.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <system_error>

#include <nlohmann/json.hpp>

#include "fw/Director.h"
#include "fw/Files.h"
#include "fw/Log.h"
#include "fw/Platform.h"
#include "fw/Ref.h"
#include "fw/Session.h"
#include "fw/Store.h"
#include "fw/automation/Recording.h"
#include "fw/headless/HeadlessPlatform.h"
#include "rules/Levels.h"
#include "rules/Rules.h"
#include "rules/StarRules.h"
#include "screens/GameScene.h"
#include "screens/LevelCompleteLayer.h"
#include "shell/AppDelegate.h"

namespace {

// The timed advance, in frames.
constexpr uint64_t kAdvanceFrames = uint64_t(rules::kAdvanceFrames);
// A shot lands within this many frames of the decision (the touch takes two, the longest flight ~25).
constexpr uint64_t kShotFrames = 40;
// The level-complete overlay saves the score and the unlock this long after it appears (and it takes a
// few frames to appear).
constexpr int kSettleFrames = int(LevelCompleteLayer::kSaveDelay * fw::kFramesPerSecond) + 10;
// A level still running after 20 minutes of play is given up (the field's advance ends any level long
// before that).
constexpr uint64_t kLevelFrameLimit = 20 * 60 * fw::kFramesPerSecond;

fw::Director& director() { return fw::Director::instance(); }
void frames(int n) {
    for (int i = 0; i < n && !director().isEnded(); ++i) director().mainLoop();
}
void push(fw::InputEvent::Type type, const fw::Vec2& at) {
    fw::InputEvent e;
    e.type = type;
    e.point = at;
    fw::eventQueue().push(e);
}

// A touch that starts and ends at one point (one frame down, then up), as a finger's tap.
void tapAt(const fw::Vec2& at, bool aim) {
    push(fw::InputEvent::Type::TouchDown, at);
    if (aim) push(fw::InputEvent::Type::TouchMove, at);
    frames(1);
    push(fw::InputEvent::Type::TouchUp, at);
    frames(1);
}

bool hopping(const Bubble* b) { return b && b->getActionByTag(GameScene::kJumpActionTag); }

// Ready for the next touch: nothing flies, both bubbles sit in their places and the guard lets a new
// touch through.
bool readyForShot(const GameScene& scene) {
    if (director().isTransitioning() || director().isPaused()) return false;
    if (scene.m_gameOver || scene.isFlying() || !scene.m_curReady || !scene.m_curWait) return false;
    if (scene.m_firstTouchMs != 0 && scene.millisecondNow() - scene.m_firstTouchMs < GameScene::kTouchGuardMs)
        return false;
    return !hopping(scene.m_curReady) && !hopping(scene.m_curWait);
}

bool sameField(const FieldGrid& a, const FieldGrid& b) { return a.cells == b.cells; }

AutoplayLevelResult playLevel(int level) {
    AutoplayLevelResult result;
    result.level = level;
    const fw::RefPtr<GameScene> hold(GameScene::create(level));  // kept while it is read below
    GameScene* scene = hold.get();
    if (!scene) {
        fw::log("autoplay: level %d has no play scene; counted as lost", level);
        return result;
    }
    director().replaceScene(scene);
    frames(1);
    const uint64_t start = director().frameCount();
    bool swappedForThisShot = false;
    while (!scene->m_gameOver && director().frameCount() - start < kLevelFrameLimit && !director().isEnded()) {
        if (!readyForShot(*scene)) {
            frames(1);
            continue;
        }
        // The field's timed advance runs in the tick of every kAdvanceFrames-th frame of the level. Due while the
        // finger is down, it would move the field between the forecast and the shot: wait for it first.
        // (Due once the finger is up, it waits for the landing, after the bubble has snapped.)
        const uint64_t sinceStart = director().frameCount() - start;
        if ((sinceStart + 1) % kAdvanceFrames == 0 || (sinceStart + 2) % kAdvanceFrames == 0) {
            frames(1);
            continue;
        }
        planner::PlanContext context;
        context.advanceSoon = sinceStart % kAdvanceFrames + kShotFrames >= kAdvanceFrames;
        const planner::PlanField field = planFieldOf(*scene);
        const planner::ShotChoice choice =
            planner::chooseShot(field, scene->m_curReady->getPosition(), scene->m_curReady->getBubbleColor(),
                                scene->readyHome(), scene->m_curWait->getBubbleColor(), context);
        if (choice.swap && !swappedForThisShot) {
            swappedForThisShot = true;
            tapAt(scene->waitHome(), false);
            continue;
        }
        swappedForThisShot = false;
        const int shotsBefore = scene->m_shotCount;
        tapAt(choice.aim, true);
        if (scene->m_shotCount == shotsBefore) continue;  // refused; try again when the scene is ready
        while (scene->isFlying() && !scene->m_gameOver) frames(1);
        const bool won = scene->m_gameOver && scene->m_liveBubbles.empty();
        if ((!scene->m_gameOver || won) && !sameField(scene->fieldGrid(), choice.forecast.after)) {
            ++result.forecastMisses;
            fw::log("autoplay: level %d shot %d did not land as forecast", level, scene->m_shotCount - 1);
        }
    }
    result.frames = director().frameCount() - start;
    result.won = scene->m_gameOver && scene->m_liveBubbles.empty();
    result.shots = scene->m_shotCount - 1;
    result.score = scene->m_score;
    result.stars = result.won ? stars::starsForShots(level, scene->m_shotCount) : 0;
    if (!scene->m_gameOver)
        fw::log("autoplay: level %d still running after %llu frames; counted as lost", level,
                static_cast<unsigned long long>(result.frames));
    frames(kSettleFrames);
    return result;
}

double cpuSeconds() { return double(std::clock()) / CLOCKS_PER_SEC; }

}  // namespace

planner::PlanField planFieldOf(const GameScene& scene) {
    planner::PlanField field;
    field.grid = scene.fieldGrid();
    field.highcol = scene.getHighCol();
    field.positions.reserve(scene.m_liveBubbles.size());
    field.cells.reserve(scene.m_liveBubbles.size());
    for (const Bubble* b : scene.m_liveBubbles) {
        field.positions.push_back(b->getPosition());
        field.cells.emplace_back(b->getRowIndex(), b->getColumnIndex());
    }
    field.held = findLooseCells(field.grid).empty();
    return field;
}

AutoplayReport playLevels(const AutoplayOptions& options) {
    AutoplayReport report;
    const double cpuStart = cpuSeconds();
    fw::headless::HeadlessOptions platformOptions;
    platformOptions.dataDir = options.dataDir;
    platformOptions.clockStart = options.clockStart;
    std::unique_ptr<fw::headless::HeadlessSession> devices = fw::headless::makeHeadlessPlatform(platformOptions);
    if (!devices) return report;
    fw::Platform platform = devices->platform();
    // Without a data folder of the caller's the store would go to a temporary folder removed at the end:
    // it lives in memory only instead, and no landing waits for a file to reach the disk.
    if (options.dataDir.empty()) platform.storeMedium.reset();
    // Nothing is drawn, so no picture's pixels are ever asked for: the files are only read and checked
    // (their sizes lay the screens out), and the sheets are never decoded (about 20 MiB and a fifth of
    // the launch).
    platform.decodePicturesOnUse = true;
    director().reset();
    director().setDrawing(false);  // nobody looks: frames run without a draw list

    fw::Session session;
    if (session.start(platform, options.resources, [] { return new AppDelegate(); })) {
        report.launched = true;
        frames(1);
        for (int level = options.first; level <= options.last; ++level) {
            report.levels.push_back(playLevel(level));
            (report.levels.back().won ? report.won : report.lost) += 1;
        }
        report.frames = director().frameCount();
        // What is not stored yet gets its last chance now; a run whose progress was lost says so.
        fw::Store& store = fw::Store::instance();
        store.flushBeforeExit();
        report.progressSaved = !store.hasSaveProblem();
        report.saveProblem = store.saveProblem();
    } else {
        fw::warn("autoplay: the game did not launch");
    }
    if (fw::automation::RecordingRenderer* renderer = fw::automation::recordingRenderer()) renderer->clear();
    session.end();
    report.cpuSeconds = cpuSeconds() - cpuStart;
    return report;
}

std::string autoplayReportJson(const AutoplayReport& report) {
    std::string out = "{\n  \"levels\": [";
    char line[256];
    for (size_t i = 0; i < report.levels.size(); ++i) {
        const AutoplayLevelResult& r = report.levels[i];
        std::snprintf(line, sizeof line,
                      "%s\n    {\"level\": %d, \"won\": %s, \"shots\": %d, \"stars\": %d, \"score\": %d, "
                      "\"frames\": %llu}",
                      i ? "," : "", r.level, r.won ? "true" : "false", r.shots, r.stars, r.score,
                      static_cast<unsigned long long>(r.frames));
        out += line;
    }
    std::snprintf(line, sizeof line,
                  "%s],\n  \"won\": %d,\n  \"lost\": %d,\n  \"frames\": %llu,\n  \"cpuSeconds\": %.3f,\n",
                  report.levels.empty() ? "" : "\n  ", report.won, report.lost,
                  static_cast<unsigned long long>(report.frames), report.cpuSeconds);
    out += line;
    out += std::string("  \"progressSaved\": ") + (report.progressSaved ? "true" : "false");
    if (!report.progressSaved) out += ",\n  \"saveProblem\": " + nlohmann::json(report.saveProblem).dump();
    out += "\n}\n";
    return out;
}

bool autoplayOptionsOf(const fw::LaunchOptions& launch, AutoplayOptions& options, std::string& error) {
    options.first = launch.autoplayFirst;
    options.last = launch.autoplayLast;
    options.dataDir = launch.dataDir;
    options.resources = launch.resources;
    options.clockStart = launch.clockStart;
    if (options.first < 1 || options.last > levels::builtinCount() || options.first > options.last) {
        error = "--autoplay needs FIRST-LAST with 1 <= FIRST <= LAST <= " + std::to_string(levels::builtinCount()) +
                ", not '" + std::to_string(options.first) + "-" + std::to_string(options.last) + "'";
        return false;
    }
    return true;
}

int runAutoplay(const fw::LaunchOptions& launch, const std::string& defaultResources) {
    AutoplayOptions options;
    std::string error;
    const std::string& reportPath = launch.reportPath;
    const char* name = fw::appInfo().name.c_str();
    if (!autoplayOptionsOf(launch, options, error)) {
        std::fprintf(stderr, "%s: %s\n", name, error.c_str());
        return 2;
    }
    if (options.resources.empty()) options.resources = defaultResources;
    // A report that cannot be written is found out before anything is played.
    std::error_code ec;
    const bool reportExisted = std::filesystem::exists(reportPath, ec);
    if (!std::ofstream(reportPath, std::ios::binary | std::ios::app)) {
        std::fprintf(stderr, "%s: autoplay: cannot write the report '%s'\n", name, reportPath.c_str());
        return 1;
    }
    // The game's own debug lines (one a shot) stay in memory; the autoplayer prints its summary.
    fw::setLogSink(nullptr);
    const AutoplayReport report = playLevels(options);
    fw::setLogSink([](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); });
    if (!report.launched) {
        // The lines that say why were kept in memory while the sink was silent.
        for (const std::string& line : fw::logLines()) std::fprintf(stderr, "%s\n", line.c_str());
        std::fprintf(stderr, "%s: autoplay: the game could not be launched\n", name);
        if (!reportExisted) std::filesystem::remove(reportPath, ec);
        return 1;
    }
    const std::string json = autoplayReportJson(report);
    std::ofstream out(reportPath, std::ios::binary | std::ios::trunc);
    if (!out || !(out << json) || !(out.flush())) {
        std::fprintf(stderr, "%s: autoplay: cannot write the report '%s'\n", name, reportPath.c_str());
        return 1;
    }
    int misses = 0;
    for (const AutoplayLevelResult& r : report.levels) misses += r.forecastMisses;
    std::printf(
        "autoplay: levels %d-%d: %d won, %d lost, %llu frames, %.3f CPU seconds, %d landings off the "
        "forecast\n",
        options.first, options.last, report.won, report.lost, static_cast<unsigned long long>(report.frames),
        report.cpuSeconds, misses);
    for (const AutoplayLevelResult& r : report.levels)
        if (!r.won) std::printf("autoplay: lost level %d after %d shots\n", r.level, r.shots);
    if (!report.progressSaved) {
        std::fprintf(stderr, "%s: autoplay: the progress was not saved: %s\n", name, report.saveProblem.c_str());
        return 1;
    }
    return 0;
}
