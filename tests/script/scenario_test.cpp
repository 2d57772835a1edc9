// The scenario suite: each folder of tests/scenarios holds UTF-8 scripts (START.txt and the files
// it calls), an optional input file and the trace it must give (expect.txt; expect2.txt for a
// second run on the same folder). The scripts are built with qortool into a fresh game folder and
// run by the headless player until the script stops.
#include <gtest/gtest.h>

#include <filesystem>

#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using qortest::RunCommand;

struct Event {
    int ms = -1;  // -1: any time
    std::string text;
};

// Expected events, one a line; a leading number is the virtual time the event must come at
// (within one frame's slack), otherwise any time will do.
std::vector<Event> Expected(const std::string& path) {
    std::vector<Event> out;
    for (const std::string& line : qortest::ReadLines(path)) {
        if (line.empty()) continue;
        Event e;
        size_t n = 0;
        while (n < line.size() && std::isdigit(static_cast<unsigned char>(line[n]))) ++n;
        if (n > 0 && n < line.size() && line[n] == ' ') {
            e.ms = std::stoi(line.substr(0, n));
            e.text = line.substr(n + 1);
        } else {
            e.text = line;
        }
        out.push_back(e);
    }
    return out;
}

std::vector<Event> Traced(const std::string& path) {
    std::vector<Event> out;
    for (const std::string& line : qortest::ReadLines(path)) {
        const size_t sp = line.find(' ');
        if (sp == std::string::npos) continue;
        Event e{std::stoi(line.substr(0, sp)), line.substr(sp + 1)};
        if (e.text != "exit") out.push_back(e);
    }
    return out;
}

class Scenario : public ::testing::TestWithParam<std::string> {};

void BuildGame(const fs::path& src, const std::string& game) {
    fs::create_directories(game + "/txt");
    for (const auto& f : fs::directory_iterator(src)) {
        const std::string name = f.path().filename().string();
        if (name == "input.txt" || name.starts_with("expect")) continue;
        const std::string stem = f.path().stem().string();
        ASSERT_EQ(RunCommand(qortest::QortoolBinary() + " script build " + f.path().string() + " " +
                             game + "/txt/" + stem + ".TXT"),
                  0)
            << name << " has diagnostics";
    }
}

void RunAndCompare(const fs::path& src, const qortest::TempDir& dir, const std::string& game,
                   const std::string& expectFile) {
    std::string cmd = qortest::QorBinary() + " --headless --until-stop --until 60000 --trace " +
                      (dir / "trace.txt");
    if (fs::exists(src / "input.txt")) cmd += " --input " + (src / "input.txt").string();
    ASSERT_EQ(RunCommand(cmd + " " + game), 0);
    const auto want = Expected((src / expectFile).string());
    const auto got = Traced(dir / "trace.txt");
    ASSERT_EQ(got.size(), want.size()) << qortest::ReadFile(dir / "trace.txt");
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].text, want[i].text) << "event " << i;
        if (want[i].ms >= 0) {
            EXPECT_GE(got[i].ms, want[i].ms) << want[i].text;
            EXPECT_LE(got[i].ms, want[i].ms + 40) << want[i].text;
        }
    }
}

TEST_P(Scenario, TraceMatches) {
    const fs::path src = fs::path(QOR_SOURCE_DIR) / "tests/scenarios" / GetParam();
    qortest::TempDir dir;
    const std::string game = dir / "game";
    BuildGame(src, game);
    qortest::AddWindowSkin(game);
    RunAndCompare(src, dir, game, "expect.txt");
    if (fs::exists(src / "expect2.txt")) RunAndCompare(src, dir, game, "expect2.txt");
    EXPECT_TRUE(fs::exists(game + "/save/global.dat"));
    EXPECT_TRUE(fs::exists(game + "/save/readal.dat"));
}

std::vector<std::string> ScenarioNames() {
    std::vector<std::string> names;
    for (const auto& d : fs::directory_iterator(fs::path(QOR_SOURCE_DIR) / "tests/scenarios"))
        if (d.is_directory()) names.push_back(d.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

INSTANTIATE_TEST_SUITE_P(Scenarios, Scenario, ::testing::ValuesIn(ScenarioNames()),
                         [](const auto& info) { return info.param; });

}  // namespace
