// Process entry: start-up, the frame loop, shutdown; the exit code says how the run ended.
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
    // The headless platform fails on a bad input file, the SDL one when there is no display.
    if (!platform)
        return static_cast<int>(options->headless ? qor::ExitCode::BadCommandLine
                                                  : qor::ExitCode::NoDisplay);
    qor::ExitCode code;
    {
        qor::CAppBase app(*platform);
        if (app.Startup(options->gameDir)) app.Run();
        app.Shutdown();
        code = app.ExitStatus();
    }
    platform->trace().EventUtf8("exit");
    return static_cast<int>(code);
}
