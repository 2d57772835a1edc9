// Shared helpers for tests: temporary folders, running the built programs, reading traces.
#pragma once

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "graphics/picture_writer.h"
#include "qortool/ogg_encoder.h"

namespace qortest {

// A fresh folder under the system's temporary folder, removed when the object goes.
class TempDir {
  public:
    TempDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "qor-test-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) std::abort();
        m_path = tmpl;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    const std::filesystem::path& path() const { return m_path; }
    std::string str() const { return m_path.string(); }
    std::string operator/(const std::string& name) const { return (m_path / name).string(); }

  private:
    std::filesystem::path m_path;
};

inline void WriteFile(const std::string& path, const std::string& contents) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << contents;
}

// A quiet tone of `seconds` as a wave file.
inline void WriteTone(const std::string& path, double seconds) {
    const int rate = 22050;
    std::vector<int16_t> pcm(static_cast<size_t>(rate * seconds));
    for (size_t n = 0; n < pcm.size(); ++n) pcm[n] = static_cast<int16_t>(900 * std::sin(0.06 * n));
    const std::vector<uint8_t> wave = qortool::EncodeWave(pcm, 1, rate);
    WriteFile(path, std::string(wave.begin(), wave.end()));
}

// The window skin every game ships, loaded before the first frame (a missing piece is reported
// in a message box): the name plate and the two cells, each one flat colour (0xAARRGGBB).
struct WindowSkin {
    static constexpr int kPlateW = 200, kPlateH = 64, kChoiceCellW = 700, kChoiceCellH = 30;
    static constexpr int kNameCellW = 120, kNameCellH = 26;
    static constexpr uint32_t kPlate = 0xFF2C4A8C, kChoiceCell = 0xFF4A3C8C, kNameCell = 0xFF3A5CA8;
};
inline void AddWindowSkin(const std::string& gameDir) {
    auto put = [&](const char* file, int kind, int w, int h, uint32_t argb) {
        const qor::RgbaImage image{w, h, std::vector<uint32_t>(size_t(w) * h, argb)};
        const std::vector<uint8_t> bytes = qor::EncodePicture(kind, image).file;
        WriteFile(gameDir + "/grp/" + file, std::string(bytes.begin(), bytes.end()));
    };
    put("namewnd1.abm", 32, WindowSkin::kPlateW, WindowSkin::kPlateH, WindowSkin::kPlate);
    put("msgcell1.bmp", 24, WindowSkin::kChoiceCellW, WindowSkin::kChoiceCellH,
        WindowSkin::kChoiceCell);
    put("namecell1.bmp", 24, WindowSkin::kNameCellW, WindowSkin::kNameCellH, WindowSkin::kNameCell);
}

// A game folder whose start script waits for ever, for tests of the player around the scenario.
inline void MakeIdleGame(const std::string& gameDir) {
    WriteFile(gameDir + "/txt/START.TXT",
              "::START\r\n:idle\r\nwait(100000)\r\n^jp(idle)\r\n::END\r\n");
    AddWindowSkin(gameDir);
}

// A script of a test's table, and what it is.
struct NamedScript {
    const char* name;
    const char* script;  // UTF-8
};

// Start scripts that never wait, in each way a game's script can: a loop, a jump back and a go
// back into its own file. Each counts its rounds in %a.
inline constexpr NamedScript kScriptsThatNeverWait[] = {
    {"a while loop", "::START\nvar %a\n^wh(1==1)\n%a += 1\n^endw\n::END\n"},
    {"a jump back", "::START\nvar %a\n:top\n%a += 1\n^jp(top)\n::END\n"},
    {"a go back into its own file",
     "::START\nvar %a\n^go(START.LOOP)\n::LOOP\n%a += 1\n^go(START.LOOP)\n::END\n"},
};

// A game folder whose start script never waits: it loops for ever far down a long file, as a
// game's faulty loop would.
inline void MakeSpinningGame(const std::string& gameDir) {
    std::string s = "::START\r\nvar %a\r\n^go(.LOOP)\r\n";
    for (int n = 0; n < 300; ++n) {
        s += "::S" + std::to_string(n) + "\r\n";
        for (int i = 0; i < 30; ++i) s += "%a = " + std::to_string(i) + "\r\n";
        s += "^ret\r\n";
    }
    WriteFile(gameDir + "/txt/START.TXT",
              s + "::LOOP\r\n^wh(1==1)\r\n%a += 1\r\n^endw\r\n::END\r\n");
    AddWindowSkin(gameDir);
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline std::vector<std::string> ReadLines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The lines of one kind ("text", "box", ...) of a run's trace, without their times.
inline std::vector<std::string> TraceEvents(const std::string& tracePath, const std::string& kind) {
    std::vector<std::string> out;
    for (const std::string& line : ReadLines(tracePath)) {
        const size_t sp = line.find(' ');
        if (sp != std::string::npos && line.compare(sp + 1, kind.size() + 1, kind + " ") == 0)
            out.push_back(line.substr(sp + 2 + kind.size()));
    }
    return out;
}

// Runs a command line through the shell; returns its exit status.
inline int RunCommand(const std::string& command) {
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Output of a shell command.
inline std::string Capture(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[512];
        while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
        pclose(p);
    }
    return out;
}

// Polls `done` every 50 ms of real time until it holds or the limit passes (for tests that drive
// a real window).
inline bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    for (auto end = std::chrono::steady_clock::now() + limit;
         std::chrono::steady_clock::now() < end;) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return done();
}

inline std::string QorBinary() {
    return std::string(QOR_BINARY_DIR) + "/qor";
}
inline std::string QortoolBinary() {
    return std::string(QOR_BINARY_DIR) + "/qortool";
}

}  // namespace qortest
