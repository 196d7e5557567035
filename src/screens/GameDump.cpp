/*
 * Writes the state of a play scene as one JSON object, joined by hand from helpers that turn a
 * float, a bubble, a flag or the aiming path into text. registerGameDump hands the dump a callback
 * named "game"; when called, it looks up the running scene and passes it to gameDumpJson, which
 * reads it through a const reference.
 */
#include "screens/GameDump.h"

#include <cstdio>
#include <cstdlib>

#include "fw/Director.h"
#include "fw/DumpSections.h"
#include "screens/GameScene.h"
#include "widgets/FirePop.h"

namespace {
// The shortest text that reads back as the same float.
std::string number(float v) {
    char buf[32];
    // Nine significant digits are enough to bring back any finite float, so the loop stops there.
    // 0.5 passes at once; a third fails with 6 and 7 digits and passes with 8, as 0.33333334.
    for (int precision = 6; precision <= 9; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*g", precision, double(v));
        if (std::strtof(buf, nullptr) == v) break;
    }
    return buf;
}

std::string bubbleJson(const Bubble* b) {
    if (!b) return "null";
    return "{\"kind\": " + std::to_string(int(b->getBubbleColor())) + ", \"x\": " + number(b->getPositionX()) +
           ", \"y\": " + number(b->getPositionY()) + "}";
}

const char* boolText(bool v) { return v ? "true" : "false"; }

// The aiming guide's path and cell, or null when no guide shows.
std::string aimJson(const AimPath* aim) {
    if (!aim) return "null";
    std::string j = "{\"points\": [";
    for (size_t i = 0; i < aim->points.size(); ++i)
        j += (i ? ", [" : "[") + number(aim->points[i].x) + ", " + number(aim->points[i].y) + "]";
    return j + "], \"cell\": [" + std::to_string(aim->cell.row) + ", " + std::to_string(aim->cell.col) + "]}";
}
}  // namespace

std::string gameDumpJson(const GameScene& s) {
    std::string j = "{";
    j += "\"level\": " + std::to_string(s.levelNumber);
    j += ", \"score\": " + std::to_string(s.m_score);
    j += ", \"combo\": " + std::to_string(s.m_combo);
    j += ", \"shotCount\": " + std::to_string(s.m_shotCount);
    j += ", \"advanceState\": " + std::to_string(s.m_advanceState);
    j += ", \"gameOver\": " + std::string(boolText(s.m_gameOver));
    j += ", \"highcol\": " + std::to_string(s.getHighCol());
    j += ", \"rowCount\": " + std::to_string(s.m_rowCount);
    j += ", \"board\": [";
    for (int r = 0; r < grid::kRows; ++r) {
        std::string row(grid::kCols, '.');
        // An empty cell keeps its dot. The kind is cut to its last digit so that a row stays one
        // character per cell: kind 12 would show as 2.
        for (int c = 0; c < grid::kCols; ++c)
            if (const Bubble* b = s.m_board[r][c]) row[c] = char('0' + int(b->getBubbleColor()) % 10);
        j += (r ? ", \"" : "\"") + row + "\"";
    }
    j += "]";
    j += ", \"liveBubbles\": " + std::to_string(s.m_liveBubbles.size());
    j += ", \"ready\": " + bubbleJson(s.m_curReady);
    j += ", \"wait\": " + bubbleJson(s.m_curWait);
    j += ", \"direction\": [" + number(s.m_direction.x) + ", " + number(s.m_direction.y) + "]";
    j += ", \"flying\": " + std::string(boolText(s.isFlying()));
    j += ", \"cannonRotation\": " + number(s.cannon() ? s.cannon()->getRotation() : 0.f);
    j += ", \"aim\": " + aimJson(s.shownAim());
    // Null once the timed advance is stopped (the level ended).
    const double advanceIn = s.nextAdvanceIn();
    // A negative time means the advance is stopped. Otherwise the double is narrowed to float
    // first, because number() looks for the text that reads back as a float.
    j += ", \"nextAdvanceIn\": " + (advanceIn < 0 ? std::string("null") : number(float(advanceIn)));
    j += "}";
    return j;
}

void registerGameDump() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    fw::registerDumpSection("game", [] {
        // Looked up at the time of the dump instead of captured, so the callback holds no pointer
        // to a scene that may be gone. Under another running scene the cast gives null and the
        // block is empty text.
        const auto* scene = dynamic_cast<const GameScene*>(fw::Director::instance().getRunningScene());
        return scene ? gameDumpJson(*scene) : std::string();
    });
}
