// The save and load screens' pictures of the demo.
#pragma once

#include <functional>
#include <string>

#include "paint.h"

namespace demo {

// Writes a canvas as NAME.png, with its alpha or opaque.
using SaveFn = std::function<void(const Canvas&, const std::string& name, bool alpha)>;

// save_bk, save_cp, save_yn and the same for load.
void SaveScreens(Font& mincho, Font& gothic, const SaveFn& save);

}  // namespace demo
