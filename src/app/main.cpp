// Process entry: start-up, the frame loop, shutdown; the exit code is 0 after an orderly end.
#include <cstdio>
#include <string>
#include <vector>

#include "app/app_base.h"
#include "app/command_line.h"
#include "platform/files.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (const auto code = qor::AnswerHelpOrVersion(args)) return *code;
    std::string error;
    auto options = qor::ParseCommandLine(args, error);
    if (!options) {
        std::fprintf(stderr, "qor: %s\n%s", error.c_str(), qor::UsageText());
        return 2;
    }
    if (options->gameDir.empty()) options->gameDir = qor::platform::ProgramDirectory();

    auto platform = options->headless ? qor::platform::CreateHeadlessPlatform(*options)
                                      : qor::platform::CreateSdlPlatform(*options);
    if (!platform) return 1;
    {
        qor::CAppBase app(*platform);
        if (app.Startup(options->gameDir)) app.Run();
        app.Shutdown();
    }
    platform->trace().EventUtf8("exit");
    return 0;
}
