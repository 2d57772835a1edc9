// Parser of the headless input file.
#include "platform/input_script.h"

#include <algorithm>
#include <sstream>

#include "platform/input_state.h"

namespace qor::platform {

// Turns a text script into a list of timed input events. ParseInputScript reads one event per
// line, a time in milliseconds, an action and its arguments, and looks key names up through
// ScanCodeForKeyName. The first bad line rejects the whole script with a message in error;
// otherwise the events come back sorted by time.
int ScanCodeForKeyName(const std::string& name) {
    static const struct {
        const char* name;
        int code;
    } kKeys[] = {
        {"enter", scan::kEnter},
        {"space", scan::kSpace},
        {"escape", scan::kEscape},
        {"up", scan::kUp},
        {"down", scan::kDown},
        {"left", scan::kLeft},
        {"right", scan::kRight},
        {"shift", scan::kLeftShift},
        {"ctrl", scan::kLeftCtrl},
        {"pageup", scan::kPageUp},
        {"pagedown", scan::kPageDown},
        {"home", scan::kHome},
        {"end", scan::kEnd},
        {"tab", scan::kTab},
        {"backspace", scan::kBackspace},
        {"delete", scan::kDelete},
        {"z", scan::kZ},
        {"x", scan::kX},
        {"c", scan::kC},
        {"v", scan::kV},
    };
    // The match is exact and case-sensitive: "enter" is found, "Enter" gives -1, which readKey
    // treats as a failure.
    for (const auto& k : kKeys)
        if (name == k.name) return k.code;
    return -1;
}

std::optional<std::vector<InputEvent>> ParseInputScript(const std::string& text,
                                                        std::string& error) {
    std::vector<InputEvent> events;
    std::istringstream lines(text);
    std::string line;
    int lineNo = 0;
    while (std::getline(lines, line)) {
        // Counts blank and comment lines too, so the number in an error is the line's place in the
        // text.
        ++lineNo;
        // getline leaves the carriage return of a CRLF line, which would otherwise end up in the
        // text of a text or compose event.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t first = line.find_first_not_of(" \t");
        // A # starts a comment only as the first visible character; "100 text #a" still yields the
        // text "#a".
        if (first == std::string::npos || line[first] == '#') continue;
        std::istringstream in(line);
        InputEvent ev;
        std::string action;
        long long ms = -1;
        auto fail = [&](const std::string& why) {
            error = "input line " + std::to_string(lineNo) + ": " + why + ": " + line;
            return std::nullopt;
        };
        // Read as a wider signed type so that negative and too large times can be refused:
        // 4294967295 passes, 4294967296 does not, and the cast below loses nothing.
        if (!(in >> ms) || ms < 0 || ms > 0xFFFFFFFFll) return fail("bad time");
        if (!(in >> action)) return fail("missing action");
        ev.ms = static_cast<uint32_t>(ms);
        // Reads into locals first, so the event gets both coordinates or neither. Without a point,
        // an optional read still succeeds and leaves hasPoint alone.
        auto readPoint = [&](bool required) {
            int x, y;
            if (in >> x >> y) {
                ev.hasPoint = true;
                ev.x = x;
                ev.y = y;
                return true;
            }
            return !required;
        };
        auto readKey = [&]() {
            std::string name;
            if (!(in >> name)) return false;
            ev.scanCode = ScanCodeForKeyName(name);
            return ev.scanCode >= 0;
        };
        if (action == "click") {
            ev.kind = InputEvent::Kind::Click;
            readPoint(false);
        } else if (action == "rclick") {
            ev.kind = InputEvent::Kind::RightClick;
            readPoint(false);
        } else if (action == "move") {
            ev.kind = InputEvent::Kind::Move;
            if (!readPoint(true)) return fail("move needs X Y");
        } else if (action == "key" || action == "down" || action == "up") {
            // "down" and "up" are also key names, but the position decides: "100 key down" is a
            // Key event for the down arrow.
            ev.kind = action == "key"    ? InputEvent::Kind::Key
                      : action == "down" ? InputEvent::Kind::Down
                                         : InputEvent::Kind::Up;
            if (!readKey()) return fail("unknown key");
        } else if (action == "wheel") {
            ev.kind = InputEvent::Kind::Wheel;
            if (!(in >> ev.wheel)) return fail("wheel needs N");
        } else if (action == "text" || action == "compose") {
            ev.kind = action == "text" ? InputEvent::Kind::Text : InputEvent::Kind::Compose;
            // Everything after the one space that follows the action, so that spaces can be typed.
            std::string rest;
            std::getline(in, rest);
            // For "100 text" followed by two spaces and "ab", the first space is the separator and
            // the text is " ab".
            ev.text = rest.empty() || rest[0] != ' ' ? rest : rest.substr(1);
        } else if (action == "menu") {
            ev.kind = InputEvent::Kind::Menu;
            if (!(in >> ev.menuId)) return fail("menu needs ID");
        } else if (action == "close") {
            ev.kind = InputEvent::Kind::Close;
        } else {
            return fail("unknown action");
        }
        events.push_back(ev);
    }
    // Lines may stand in any order. The sort is stable, so events with the same time keep the
    // order of the script, as a down and an up both at 100 need.
    std::stable_sort(events.begin(), events.end(),
                     [](const InputEvent& a, const InputEvent& b) { return a.ms < b.ms; });
    return events;
}

}  // namespace qor::platform
