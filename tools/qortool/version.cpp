// qortool version
#include <cstdio>

#include "qortool/commands.h"

namespace qortool {

int RunVersion(const std::vector<std::string>&) {
    std::puts("qortool 0.1");
    return 0;
}

}  // namespace qortool
