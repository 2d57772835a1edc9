// Command-line parsing.
#include "app/command_line.h"

#include <charconv>
#include <cstdio>

#include "base/version.h"

namespace qor {

namespace {

// The whole string has to be a number that fits 32 bits: from_chars stops at the first character
// that is not a digit, so the end check turns "12ab" away, and an empty string, a sign or an
// overflow gives an error code. After "12ab" out already holds 12, so callers must not use it when
// this returns false.
bool ParseMs(const std::string& s, uint32_t& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

// The options followed by a value.
bool TakesValue(const std::string& a) {
    // Both passes over the arguments rely on this list to stay in step. A new option here also
    // needs its own branch in ParseCommandLine, where whatever is not matched earlier is handled
    // as --answer.
    return a == "--input" || a == "--trace" || a == "--audio-out" || a == "--until" ||
           a == "--shot" || a == "--answer";
}

const char* HelpText() {
    return "Plays the game in GAME_DIR (by default the folder the program is in).\n"
           "\n"
           "  --headless          run without a window, on a virtual clock\n"
           "  --input FILE        events to apply, one \"MS ACTION [ARGS]\" a line\n"
           "  --until MS          end the run when the clock reaches MS\n"
           "  --until-stop        end the run when the script stops\n"
           "  --shot MS:FILE.png  write the screen as a PNG when the clock reaches MS\n"
           "  --trace FILE        write message boxes, texts, choices and sounds to FILE\n"
           "  --audio-out FILE    write the sound to a WAV file\n"
           "  --answer ANSWER     how a headless run answers message boxes\n"
           "  -h, --help          print this help\n"
           "  --version           print the version\n";
}

}  // namespace

const char* UsageText() {
    return "usage: qor [--headless] [--input FILE] [--until MS | --until-stop] [--shot "
           "MS:FILE.png]...\n"
           "           [--trace FILE] [--audio-out FILE.wav] [--answer first|yes|no|cancel] "
           "[GAME_DIR]\n"
           "exit codes: 0 an orderly end, 1 start-up failed, 2 a bad command line or input "
           "file,\n"
           "            3 no game folder, 4 no display (--headless runs without one)\n";
}

// Looks only for help and version and does not judge the rest, so "--bogus --help" still prints
// the help. The result is the exit code to end with, or nullopt to carry on with the run.
std::optional<int> AnswerHelpOrVersion(const std::vector<std::string>& args) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            std::printf("%s\n%s", UsageText(), HelpText());
            return 0;
        }
        if (a == "--version") {
            std::printf("qor %s\n", kVersion);
            return 0;
        }
        // A value is stepped over unread: in "--trace --help" the second word is a file name, not
        // a request for help.
        if (TakesValue(a)) ++i;
    }
    return std::nullopt;
}

// Stops at the first mistake; each nullopt comes with error filled in. When an option is repeated
// the last value wins, except for --shot, which adds one entry each time.
std::optional<platform::RunOptions> ParseCommandLine(const std::vector<std::string>& args,
                                                     std::string& error) {
    platform::RunOptions o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Moves i onto the value, so that the loop's own step then goes past it. The value is
        // taken as it is, even if it starts with a dash.
        auto value = [&]() -> const std::string* {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return nullptr;
            }
            return &args[++i];
        };
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--until-stop") {
            o.untilStop = true;
        } else if (TakesValue(a)) {
            const std::string* v = value();
            if (!v) return std::nullopt;
            if (a == "--input")
                o.inputFile = *v;
            else if (a == "--trace")
                o.traceFile = *v;
            else if (a == "--audio-out")
                o.audioOut = *v;
            else if (a == "--until") {
                uint32_t ms;
                if (!ParseMs(*v, ms)) {
                    error = "--until needs milliseconds: " + *v;
                    return std::nullopt;
                }
                o.untilMs = ms;
            } else if (a == "--shot") {
                // The first colon divides time from path, so later colons stay in the path:
                // "1500:a:b.png" gives 1500 ms and "a:b.png". "1500:" is refused because nothing
                // follows the colon.
                size_t colon = v->find(':');
                platform::Shot shot;
                if (colon == std::string::npos || !ParseMs(v->substr(0, colon), shot.ms) ||
                    colon + 1 >= v->size()) {
                    error = "--shot needs MS:FILE.png: " + *v;
                    return std::nullopt;
                }
                shot.path = v->substr(colon + 1);
                o.shots.push_back(shot);
            } else {
                // Only --answer is left at this point, as the branches above cover the other
                // options that take a value.
                if (*v == "first")
                    o.answer = platform::AnswerPolicy::First;
                else if (*v == "yes")
                    o.answer = platform::AnswerPolicy::Yes;
                else if (*v == "no")
                    o.answer = platform::AnswerPolicy::No;
                else if (*v == "cancel")
                    o.answer = platform::AnswerPolicy::Cancel;
                else {
                    error = "--answer takes first, yes, no or cancel: " + *v;
                    return std::nullopt;
                }
            }
        } else if (a.size() > 1 && a[0] == '-') {
            // A lone "-" does not get here, since the test wants more than one character; it is
            // taken as the game folder.
            error = "unknown option " + a;
            return std::nullopt;
        } else if (o.gameDir.empty()) {
            o.gameDir = a;
        } else {
            error = "only one game folder may be given";
            return std::nullopt;
        }
    }
    // gameDir is still empty here if no folder was named, which leaves the choice of a default to
    // the caller.
    return o;
}

}  // namespace qor
