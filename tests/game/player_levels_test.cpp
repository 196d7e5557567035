// The player's levels kept as files: a level's name made into a document name that is never a path,
// free names for new and imported levels, and a level written, listed and read back with its name.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "fw/Documents.h"
#include "fw/Platform.h"
#include "progress/PlayerLevels.h"

namespace {

// Checks the player's level store from the naming rules up to files on disk. The name tests call
// pure functions that turn a level's name into a document name and pick a free numbered one. The
// file tests run on a fixture that points the platform's documents at a temporary folder of this
// process, so save, list and remove work on real files the test can also write or look for
// directly.
TEST(PlayerLevelNames, ANameBecomesAPlainFileName) {
    const struct {
        const char* name;
        const char* file;
    } cases[] = {
        {"First steps", "First steps.txt"},
        {"  padded  ", "padded.txt"},
        {"../../etc/passwd", "______etc_passwd.txt"},
        {"a/b\\c:d", "a_b_c_d.txt"},
        {".hidden", "_hidden.txt"},
        {"caf\xc3\xa9 cr\xc3\xa8me", "caf_ cr_me.txt"},  // one mark for a whole UTF-8 character
        {"", "level.txt"},
        {"   ", "level.txt"},
        {"1234567890123456789012345678901234567890XYZ", "1234567890123456789012345678901234567890.txt"},
    };
    for (const auto& c : cases) {
        const std::string file = playerlevels::fileNameFor(c.name);
        EXPECT_EQ(file, c.file) << c.name;
        // The store's own rule is asked too, so a change to either side that lets the two disagree
        // fails here.
        EXPECT_TRUE(fw::Documents::validName(file)) << file;
    }
}

TEST(PlayerLevelNames, AnUnusedNameSkipsTheFilesTaken) {
    std::vector<playerlevels::Level> levels(2);
    levels[0].file = "Level 1.txt";
    levels[1].file = "Level 3.txt";
    // Numbers are tried from 1 and a gap is filled: with 1 and 3 taken the answer is 2, not 4.
    EXPECT_EQ(playerlevels::unusedName(levels, "Level"), "Level 2");
    levels[1].file = "Level 2.txt";
    EXPECT_EQ(playerlevels::unusedName(levels, "Level"), "Level 3");
    EXPECT_EQ(playerlevels::unusedName({}, "Imported"), "Imported 1");
}

class PlayerLevelFiles : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = std::filesystem::temp_directory_path() / ("qv-player-levels-" + std::to_string(::getpid()));
        // A folder left by an earlier run with the same process id would add files to the listing.
        std::filesystem::remove_all(m_dir);
        fw::Platform p;
        p.documents = std::make_shared<fw::FolderDocuments>(m_dir.string());
        fw::setPlatform(p);
    }
    void TearDown() override {
        fw::setPlatform(fw::Platform());
        std::filesystem::remove_all(m_dir);
    }
    std::filesystem::path m_dir;
};

TEST_F(PlayerLevelFiles, ASavedLevelListsWithItsNameAndADamagedOneIsNamedNotRemoved) {
    LevelLayout layout;
    layout.name = "Two/rows";
    layout.rows = 2;
    // Fills all nine cells of row 0 with 1 to 6, then 1 to 3.
    for (int c = 0; c < 9; ++c) layout.setCell(0, c, 1 + c % 6);
    layout.setCell(1, 4, 2);
    std::string error;
    ASSERT_TRUE(playerlevels::save(layout, error)) << error;
    std::ofstream(m_dir / "Broken.txt") << "name: Broken\n1234\n";
    std::ofstream(m_dir / "notes.md") << "not a level";

    const playerlevels::Listing listing = playerlevels::list();
    // One level and one problem from three files: notes.md counts as neither.
    ASSERT_EQ(listing.levels.size(), 1u);
    EXPECT_EQ(listing.levels[0].file, "Two_rows.txt");
    EXPECT_EQ(listing.levels[0].layout, layout);
    ASSERT_EQ(listing.problems.size(), 1u);
    EXPECT_EQ(listing.problems[0], "level file Broken.txt line 2: row has 4 cells, want 9");
    EXPECT_TRUE(std::filesystem::exists(m_dir / "Broken.txt"));

    // remove takes the file name, not the level's name with its slash.
    EXPECT_TRUE(playerlevels::remove("Two_rows.txt", error)) << error;
    EXPECT_TRUE(playerlevels::list().levels.empty());
}

TEST_F(PlayerLevelFiles, ALayoutTheGameCannotPlayIsNotSaved) {
    // One row with no cell set: save must refuse it, give a reason and leave no file.
    LevelLayout empty;
    empty.name = "Nothing";
    empty.rows = 1;
    std::string error;
    EXPECT_FALSE(playerlevels::save(empty, error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(std::filesystem::exists(m_dir / "Nothing.txt"));
}

}  // namespace
