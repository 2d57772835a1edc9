// qortool: packs, converts, checks and replays game data. One subcommand per file.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "qortool/commands.h"

namespace {

// Picks a subcommand by the first argument and returns its result as the exit code. The table
// drives both the lookup and the help text, so a new entry appears in both. A missing or unknown
// command prints the help to stderr and returns 2, while a request for help prints it to stdout
// and returns 0.
struct Command {
    const char* name;
    const char* summary;
    int (*run)(const std::vector<std::string>& args);
};

const Command kCommands[] = {
    {"version", "print the tool's version", qortool::RunVersion},
    {"aos", "create, list or extract .AOS archives", qortool::RunAos},
    {"huff", "pack or unpack Huffman-packed files", qortool::RunHuff},
    {"img", "encode PNG images into picture files or decode them", qortool::RunImg},
    {"script", "build, lint or dump scenario scripts", qortool::RunScript},
    {"save", "dump or check saved-game files", qortool::RunSave},
};

void Usage(FILE* to) {
    std::fprintf(to, "usage: qortool COMMAND [ARGS...]\n\ncommands:\n");
    for (const Command& c : kCommands) std::fprintf(to, "  %-8s %s\n", c.name, c.summary);
    std::fprintf(to, "\nA command without its arguments prints how to use it.\n");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        Usage(stderr);
        return 2;
    }
    if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        Usage(stdout);
        return 0;
    }
    if (std::strcmp(argv[1], "--version") == 0) return qortool::RunVersion({});
    for (const Command& c : kCommands) {
        // Names must match exactly. The subcommand gets what follows its name, which is an empty
        // list when nothing does.
        if (std::strcmp(argv[1], c.name) == 0)
            return c.run(std::vector<std::string>(argv + 2, argv + argc));
    }
    std::fprintf(stderr, "qortool: unknown command %s\n", argv[1]);
    Usage(stderr);
    return 2;
}
