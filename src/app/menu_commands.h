// What each command of the menu bar does, and the menu bar's set-up at start.
#pragma once

namespace qor {

class Engine;

// The check marks as the settings stand, and the font submenu from the installed faces.
void SetUpMenu(Engine& engine);
// Carries out one command (traced as "menu ID"); an id that is no command does nothing.
void CarryOutMenuCommand(Engine& engine, int id);

}  // namespace qor
