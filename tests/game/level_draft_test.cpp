// The editor's model: painting grows and shrinks the rows, a stroke is undone as one, and the layout
// rules say when the draft is a level the game plays.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rules/LevelDraft.h"

namespace {

struct Paint {
    int row, col, kind;
};

std::string rowsOf(const LevelDraft& d) { return levelformat::rowsText(d.layout()); }

const std::string kElevenEmptyRows = [] {
    std::string s;
    for (int r = 0; r < 11; ++r) s += "000000000\n";
    return s;
}();

TEST(LevelDraft, RowsFollowTheLowestBubble) {
    struct Case {
        const char* what;
        std::vector<Paint> paints;
        std::string rows;
    };
    const Case cases[] = {
        {"nothing yet", {}, "000000000\n"},
        {"one at the top", {{0, 4, 2}}, "000020000\n"},
        {"a lower row grows the level", {{0, 0, 1}, {3, 2, 5}}, "100000000\n000000000\n000000000\n005000000\n"},
        {"erasing the lowest shrinks it", {{0, 0, 1}, {3, 2, 5}, {3, 2, 0}}, "100000000\n"},
        {"the last row it may hold", {{11, 7, 6}}, kElevenEmptyRows + "000000060\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LevelDraft d;
        for (const Paint& p : c.paints) EXPECT_TRUE(d.paint(p.row, p.col, p.kind));
        EXPECT_EQ(rowsOf(d), c.rows);
    }
}

TEST(LevelDraft, RefusesCellsOffTheGridAndPaintsThatChangeNothing) {
    LevelDraft d;
    EXPECT_FALSE(d.paint(12, 0, 1));
    EXPECT_FALSE(d.paint(-1, 0, 1));
    EXPECT_FALSE(d.paint(0, 9, 1));
    EXPECT_FALSE(d.paint(0, 0, 7));
    EXPECT_FALSE(d.paint(0, 0, 0)) << "erasing an empty cell";
    EXPECT_TRUE(d.paint(0, 0, 3));
    EXPECT_FALSE(d.paint(0, 0, 3));
    EXPECT_TRUE(d.paint(0, 0, 4));
}

TEST(LevelDraft, AStrokeIsUndoneAsOneAndUndoWalksBack) {
    LevelDraft d;
    d.paint(0, 0, 1);  // a tap
    d.beginStroke();   // a drag over three cells, one of them twice
    d.paint(0, 1, 2);
    d.paint(0, 2, 2);
    d.paint(0, 1, 3);
    d.paint(1, 1, 3);
    d.endStroke();
    d.beginStroke();  // a drag that changed nothing leaves no step
    d.paint(0, 2, 2);
    d.endStroke();
    EXPECT_EQ(rowsOf(d), "132000000\n030000000\n");
    ASSERT_TRUE(d.undo());
    EXPECT_EQ(rowsOf(d), "100000000\n");
    ASSERT_TRUE(d.undo());
    EXPECT_EQ(rowsOf(d), "000000000\n");
    EXPECT_FALSE(d.undo());
    EXPECT_FALSE(d.canUndo());
}

TEST(LevelDraft, PlayableWhenTheLayoutRulesHold) {
    LevelDraft d;
    std::string error;
    EXPECT_FALSE(d.playable(error));
    EXPECT_EQ(error, "level row 1: the top row holds no bubble");
    d.paint(2, 3, 1);
    EXPECT_FALSE(d.playable(error));
    d.paint(0, 3, 1);
    EXPECT_TRUE(d.playable(error)) << error;
    d.paint(1, 8, 2);  // a shifted row's last cell with none before it
    EXPECT_FALSE(d.playable(error));
    EXPECT_EQ(error, "level row 2: the last cell of a shifted row holds a bubble with none before it");
    d.paint(1, 7, 2);
    EXPECT_TRUE(d.playable(error)) << error;
    // A draft opened from a level starts from its rows, with nothing to undo.
    LevelDraft opened(d.layout());
    EXPECT_EQ(rowsOf(opened), rowsOf(d));
    EXPECT_FALSE(opened.canUndo());
}

}  // namespace
