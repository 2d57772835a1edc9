// The subcommands of qortool; each returns the process exit code (0 success, 1 failure, 2 usage).
#pragma once

#include <string>
#include <vector>

namespace qortool {

int RunVersion(const std::vector<std::string>& args);
int RunAos(const std::vector<std::string>& args);
int RunHuff(const std::vector<std::string>& args);
int RunImg(const std::vector<std::string>& args);
int RunScript(const std::vector<std::string>& args);
int RunSave(const std::vector<std::string>& args);

}  // namespace qortool
