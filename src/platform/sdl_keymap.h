// The engine scan code of an SDL scancode (the keys the engine knows; 0 for any other).
#pragma once

namespace qor::platform {

int ScanCodeFromSdl(int sdlScancode);

}  // namespace qor::platform
