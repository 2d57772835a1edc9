// Helpers for the tests that play the built demo game: its folder, a private copy of it, the lines
// its scripts show, and reading traces.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "test_support.h"

namespace qortest {

inline std::string DemoDir() {
    return std::string(QOR_BINARY_DIR) + "/demo";
}
inline bool DemoBuilt() {
    return std::filesystem::exists(DemoDir() + "/SCR.AOS");
}

// A game folder of its own for one run: the archives of the built demo, no save folder.
inline void CopyDemo(const std::string& to) {
    std::filesystem::create_directories(to);
    for (const auto& e : std::filesystem::directory_iterator(DemoDir()))
        if (e.is_regular_file())
            std::filesystem::copy_file(e.path(), std::filesystem::path(to) / e.path().filename());
}

// The "text NAME|TEXT" trace events a demo script shows, in order: a text line's name label and
// its full-width characters, with the physical lines it continues on.
inline std::vector<std::string> ScriptTextEvents(const std::string& scriptName) {
    const auto lines =
        ReadLines(std::string(QOR_SOURCE_DIR) + "/demo/scripts/" + scriptName + ".txt");
    auto isText = [](const std::string& l) {
        return !l.empty() && (static_cast<unsigned char>(l[0]) >= 0x80 || l[0] == '[');
    };
    auto wide = [](const std::string& s) {
        std::string out;
        for (unsigned char c : s)
            if (c >= 0x80) out += static_cast<char>(c);
        return out;
    };
    std::vector<std::string> events;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!isText(lines[i])) continue;
        std::string line = lines[i];
        while (i + 1 < lines.size() && !lines[i + 1].empty() &&
               static_cast<unsigned char>(lines[i + 1][0]) >= 0x80)
            line += lines[++i];
        std::string name;
        if (line[0] == '[') {
            const size_t close = line.find(']');
            name = line.substr(1, close - 1);
            line = line.substr(close + 1);
        }
        std::string event = "text ";
        event.append(name).append("|").append(wide(line));
        events.push_back(std::move(event));
    }
    return events;
}

struct TraceEvent {
    uint32_t ms = 0;
    std::string what;  // "KIND DETAILS"
};

inline std::vector<TraceEvent> ReadTrace(const std::string& path) {
    std::vector<TraceEvent> out;
    for (const std::string& l : ReadLines(path)) {
        const size_t space = l.find(' ');
        if (space == std::string::npos) continue;
        out.push_back({static_cast<uint32_t>(std::stoul(l.substr(0, space))), l.substr(space + 1)});
    }
    return out;
}

inline const std::string kDemoChoice = "choice 一緒に灯りを見に行く|今夜はもう帰ろうと言う";

}  // namespace qortest
