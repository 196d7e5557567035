// The player's documents in a folder: the name rule, a whole file written and read back, a listing
// that holds only the documents, removal, and the refusals that keep a name from being a path.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "fw/Documents.h"

namespace {

namespace fs = std::filesystem;

// The folder name contains the process id, so test processes running at once do not share files.
// m_folder is only named and not created: the first list and read meet a missing folder, and the
// first write has to make it.
class FolderDocumentsTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() / ("qv-documents-" + std::to_string(::getpid()));
        // A run that was broken off may have left a folder under a process id that has come round
        // again.
        fs::remove_all(m_dir);
        m_folder = m_dir / "levels";
    }
    void TearDown() override { fs::remove_all(m_dir); }
    fs::path m_dir, m_folder;
};

}  // namespace

// Spaces and dots are accepted inside a name but not at its start. Separators, control characters,
// colons and bytes outside ASCII are refused anywhere.
TEST(DocumentNames, OnlyPlainFileNamesPass) {
    const struct {
        const char* name;
        bool valid;
    } cases[] = {
        {"Level 1.txt", true}, {"a-b_c.9.txt", true},      {"x", true},           {"", false},   {".hidden", false},
        {" lead.txt", false},  {"a/b.txt", false},         {"../x.txt", false},   {"..", false}, {"a\\b", false},
        {"tab\t.txt", false},  {"caf\xc3\xa9.txt", false}, {"colon:.txt", false},
    };
    for (const auto& c : cases) EXPECT_EQ(fw::Documents::validName(c.name), c.valid) << c.name;
    // The limit is inclusive and counts bytes.
    EXPECT_TRUE(fw::Documents::validName(std::string(fw::Documents::kMaxNameBytes, 'a')));
    EXPECT_FALSE(fw::Documents::validName(std::string(fw::Documents::kMaxNameBytes + 1, 'a')));
    // The explicit length keeps the zero byte in the name; built from the bare literal it would be
    // just "a", which is valid.
    EXPECT_FALSE(fw::Documents::validName(std::string("a\0b", 3)));
}

TEST_F(FolderDocumentsTest, WritesWholeFilesListsThemAndRemovesThem) {
    fw::FolderDocuments docs(m_folder.string());
    EXPECT_TRUE(docs.list().empty()) << "a missing folder holds nothing";
    EXPECT_FALSE(docs.read("b.txt", 100).has_value());
    ASSERT_TRUE(docs.write("b.txt", "second\n"));
    ASSERT_TRUE(docs.write("a.txt", "first\n"));
    ASSERT_TRUE(docs.write("a.txt", "first, again\n"));
    // What else lies in the folder is not a document: a folder, a hidden file, a name with a colon.
    fs::create_directories(m_folder / "sub.txt");
    std::ofstream(m_folder / ".a.txt.tmp") << "left over";
    std::ofstream(m_folder / "c:d.txt") << "odd";
    // Written as b, then a, but listed by name.
    EXPECT_EQ(docs.list(), (std::vector<std::string>{"a.txt", "b.txt"}));
    EXPECT_EQ(docs.read("a.txt", 100), "first, again\n");
    // The text has 13 bytes. Past the limit the result is nothing at all, not the first 5 bytes.
    EXPECT_FALSE(docs.read("a.txt", 5).has_value()) << "longer than the limit";
    EXPECT_FALSE(docs.read("sub.txt", 100).has_value()) << "a folder is not read";
    EXPECT_TRUE(docs.remove("b.txt"));
    // Success means that the document is not there afterwards, so removing it twice is no error.
    EXPECT_TRUE(docs.remove("b.txt")) << "gone already";
    EXPECT_EQ(docs.list(), (std::vector<std::string>{"a.txt"}));
}

TEST_F(FolderDocumentsTest, RefusesNamesThatAreNotPlainAndTouchesNothingOutside) {
    fw::FolderDocuments docs(m_folder.string());
    // Has to come first: this write creates the folder and with it m_dir, where the next line puts
    // its file.
    ASSERT_TRUE(docs.write("kept.txt", "kept"));
    std::ofstream(m_dir / "outside.txt") << "outside";
    for (const char* name : {"../outside.txt", "/tmp/x.txt", "sub/x.txt", ".hidden", ""}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(docs.write(name, "x"));
        EXPECT_FALSE(docs.read(name, 100).has_value());
        EXPECT_FALSE(docs.remove(name));
    }
    // The first name in the list points at exactly this file, so a refusal that came too late
    // would show here.
    EXPECT_TRUE(fs::exists(m_dir / "outside.txt"));
    EXPECT_EQ(docs.list(), (std::vector<std::string>{"kept.txt"}));
}

TEST_F(FolderDocumentsTest, AFolderThatCannotBeMadeWritesNothing) {
    // A plain file in place of a parent folder makes creating the folder fail whatever rights the
    // user has.
    std::ofstream(m_dir.string() + "-file") << "a file where the folder would go";
    fw::FolderDocuments docs(m_dir.string() + "-file/levels");
    EXPECT_FALSE(docs.write("a.txt", "x"));
    EXPECT_TRUE(docs.list().empty());
    // It lies beside m_dir and not inside it, so TearDown would leave it behind.
    fs::remove(m_dir.string() + "-file");
}
