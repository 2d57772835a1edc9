// The player's exit codes: how a run ended, for the scripts and test runners that start it.
#pragma once

namespace qor {

enum class ExitCode : int {
    Ok = 0,              // an orderly end; also when another copy of the player already runs
    StartupFailed = 1,   // the window, display device, key manager or engine could not start
    BadCommandLine = 2,  // an unknown option or value, or an input file that cannot be read
    NoGameFolder = 3,    // the game folder does not exist
    NoDisplay = 4,       // no display could be opened (--headless runs without one)
};

}  // namespace qor
