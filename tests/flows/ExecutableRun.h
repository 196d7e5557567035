// Runs the built quorvantile executable from a test: a fresh temporary folder per test, the command's
// exit status, its standard output and error, and JSON files it wrote into that folder.
#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <nlohmann/json.hpp>

namespace flowtest {

inline const std::string kBinary = QV_BINARY_DIR "/quorvantile";

inline std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Single-quotes a word for the shell.
inline std::string quote(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

class ExecutableRun : public ::testing::Test {
protected:
    // `folderPrefix` names the test's temporary folder (with the process id and the test's name).
    explicit ExecutableRun(std::string folderPrefix) : m_prefix(std::move(folderPrefix)) {}

    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_dir =
            std::filesystem::temp_directory_path() / (m_prefix + "_" + std::to_string(::getpid()) + "_" + info->name());
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
        ASSERT_TRUE(std::filesystem::exists(kBinary)) << kBinary << " is not built";
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    // Runs the executable with `args` (already quoted as needed) and, when given, a script text; returns
    // its exit status (-1 when it did not exit normally).
    int run(const std::string& args, const std::string& script = {}) {
        std::string command = quote(kBinary) + " " + args;
        if (!script.empty()) {
            std::ofstream(m_dir / "script.txt") << script;
            command += " --script " + quote((m_dir / "script.txt").string());
        }
        command += " >" + quote((m_dir / "stdout.txt").string()) + " 2>" + quote((m_dir / "stderr.txt").string());
        const int status = std::system(command.c_str());
        m_stdout = readFile(m_dir / "stdout.txt");
        m_stderr = readFile(m_dir / "stderr.txt");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // A file of the test's folder, quoted for a command line.
    std::string path(const std::string& name) const { return quote((m_dir / name).string()); }
    // A JSON file the executable wrote into the test's folder.
    nlohmann::json readJson(const std::string& name) {
        const std::string text = readFile(m_dir / name);
        nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
        EXPECT_FALSE(j.is_discarded()) << "not JSON: " << text.substr(0, 300);
        return j;
    }

    std::filesystem::path m_dir;
    std::string m_stdout, m_stderr;

private:
    std::string m_prefix;
};

}  // namespace flowtest
