// qortool version
#include "base/version.h"

#include <cstdio>

#include "qortool/commands.h"

namespace qortool {

// Prints the version line to stdout, ignoring any arguments, and returns 0 even if printing fails.
int RunVersion(const std::vector<std::string>&) {
    std::printf("qortool %s\n", qor::kVersion);
    return 0;
}

}  // namespace qortool
