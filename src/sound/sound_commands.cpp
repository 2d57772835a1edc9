// Handlers of cv, bgmon, bgmoff, envon, envoff, seon, seoff, cvon and cvoff.
#include "sound/sound_commands.h"

namespace qor {

// Binds each script sound command to a method of one SoundChannels object, passing arguments by
// position. The lambdas hold that object by reference, so it must outlive every call made through
// the registry.
void RegisterSoundCommands(CommandRegistry& r, SoundChannels& ch) {
    r.Register(cmd::cv, [&ch](const ArgumentSlots& a) { ch.CmdCv(a.Str(0)); });
    r.Register(cmd::bgmon, [&ch](const ArgumentSlots& a) {
        // The argument's type picks the form: a string goes on with its once flag, while anything
        // else is taken as a number and passed alone.
        if (a.Type(0) == kArgString)
            ch.CmdBgmOn(a.Str(0), a.Int(1));
        else
            ch.CmdBgmOnNumber(a.Int(0));
    });
    r.Register(cmd::bgmoff, [&ch](const ArgumentSlots& a) { ch.CmdBgmOff(a.Int(0), a.Int(1)); });
    r.Register(cmd::envon, [&ch](const ArgumentSlots& a) { ch.CmdEnvOn(a.Str(0), a.Int(1)); });
    r.Register(cmd::envoff, [&ch](const ArgumentSlots& a) { ch.CmdEnvOff(a.Int(0), a.Int(1)); });
    r.Register(cmd::seon,
               [&ch](const ArgumentSlots& a) { ch.CmdSeOn(a.Str(0), a.Int(1), a.Int(2)); });
    r.Register(cmd::seoff, [&ch](const ArgumentSlots& a) { ch.CmdSeOff(a.Int(0)); });
    r.Register(cmd::cvon, [&ch](const ArgumentSlots& a) { ch.CmdCvOn(a.Str(0)); });
    r.Register(cmd::cvoff, [&ch](const ArgumentSlots&) { ch.CmdCvOff(); });
}

}  // namespace qor
