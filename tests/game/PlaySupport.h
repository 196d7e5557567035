// Helpers for tests of the play scene: showing a level, laying a prepared field, choosing the kinds of
// the ready and waiting bubbles, and firing.
#pragma once

#include <string>
#include <vector>

#include "game/GameTestSupport.h"
#include "screens/GameScene.h"

namespace gametest {

class PlayTest : public GameTest {
protected:
    // Builds the level's scene and shows it as the running scene.
    GameScene* play(int level) {
        GameScene* s = GameScene::create(level);
        if (s) director().runWithScene(s);
        return s;
    }

    // Replaces the field by rows of digits ('.' = empty), row 0 first; bubbles arrive row by row.
    static void setField(GameScene* s, const std::vector<std::string>& rows) {
        // A ready bubble that landed is in the field too: it stays, so setReady can still swap it.
        for (Bubble* b : s->m_liveBubbles)
            if (b != s->m_curReady && b != s->m_curWait) b->removeFromParent();
        s->m_liveBubbles.clear();
        for (auto& row : s->m_board)
            for (Bubble*& cell : row) cell = nullptr;
        for (size_t r = 0; r < rows.size(); ++r)
            for (size_t c = 0; c < rows[r].size(); ++c)
                if (rows[r][c] >= '0' && rows[r][c] <= '6') place(s, int(r), int(c), rows[r][c] - '0');
    }
    // Puts one bubble of a kind into a cell, as the layout does.
    static Bubble* place(GameScene* s, int r, int c, int kind) { return s->placeBubble(r, c, kind); }
    // Gives the ready (or waiting) bubble another kind, keeping its place.
    static void setReady(GameScene* s, int kind) { s->m_curReady = swapIn(s, s->m_curReady, kind); }
    static void setWait(GameScene* s, int kind) { s->m_curWait = swapIn(s, s->m_curWait, kind); }

    // The rows of the board as the dump writes them.
    static std::vector<std::string> boardRows(const GameScene* s, int rows) {
        std::vector<std::string> out;
        for (int r = 0; r < rows; ++r) {
            std::string line(grid::kCols, '.');
            for (int c = 0; c < grid::kCols; ++c)
                if (const Bubble* b = s->m_board[r][c]) line[c] = char('0' + b->getBubbleColor());
            out.push_back(line);
        }
        return out;
    }

    // Fires at a point (a tap) and runs frames until the shot has landed (or `limit` frames passed).
    // Returns the frames the flight took.
    static int shoot(GameScene* s, float x, float y, int limit = 120) {
        tap(x, y);
        frames(1);  // the up arrives: the shot starts and makes its first step in this frame
        int n = 1;
        while (s->isFlying() && n < limit) {
            frames(1);
            ++n;
        }
        return n;
    }
    // Lets more than the touch guard's half second pass.
    static void settle() { frames(40); }

private:
    static Bubble* swapIn(GameScene* s, Bubble* old, int kind) {
        Bubble* b = s->addBubble(kind);
        b->setPosition(old->getPosition());
        old->removeFromParent();
        s->addChild(b, GameScene::kBubbleDepth, GameScene::kBubbleTag);
        return b;
    }
};

}  // namespace gametest
