// What the window's own controls show: the menu bar's entries and the modal dialogs, described
// by the engine (texts in Shift-JIS) and drawn by the platform, which reports back what the
// player did with them.
#pragma once

#include <string>
#include <vector>

namespace qor::platform {

struct MenuEntry {
    enum class Kind { Item, Separator, Submenu };
    Kind kind = Kind::Item;
    int id = 0;  // the command an item posts
    std::string labelSjis;
    bool checked = false;
    bool radio = false;  // the check is drawn as a radio mark
    bool greyed = false;
    std::vector<MenuEntry> children;  // a submenu's entries
};
// The top-level entries, each a submenu.
using MenuBar = std::vector<MenuEntry>;

// The item with the command id that a click can reach (every submenu on the way and the item
// itself not greyed); null when there is none.
const MenuEntry* FindEnabledItem(const MenuBar& bar, int id);

// Where the menu bar shows: not at all, above the picture (the windowed mode, whose window is
// that much taller), or over the top of the picture (full screen, on demand).
enum class MenuBarPlace { None, Above, Over };

struct DialogControl {
    enum class Kind {
        Text,        // a line of text
        Check,       // a checkbox: value 0 or 1
        Slider,      // value from min to max, reported when let go
        Number,      // an edit box of `text` with a spin button stepping from min to max
        Radio,       // a radio button: value 1 when chosen
        Button,      // reported when pressed
        Separator,   // a line across the dialog
        BeginGroup,  // the controls up to the matching EndGroup form one block
        EndGroup,
    };
    Kind kind = Kind::Text;
    int id = 0;
    std::string labelSjis;
    int value = 0, min = 0, max = 100;
    std::string text;  // a Number's text, as typed (ASCII)
    bool enabled = true;
    bool sameLine = false;  // placed right of the control before it
    int width = 0;          // in pixels, 0 the default: a slider's, an edit box's, a button's, or
                            // the least a text takes
};

struct Dialog {
    std::string titleSjis;
    std::vector<DialogControl> controls;
    int defaultButton = 0;  // the button Enter presses
    bool done = false;      // set by the handler to close the dialog

    DialogControl* Find(int id);
};

// The engine's side of a dialog while it is open.
class IDialogHandler {
  public:
    virtual ~IDialogHandler() = default;
    // Control `id` changed its value or text, or was pressed.
    virtual void OnControl(Dialog& dialog, int id) = 0;
    // The dialog's close box or Escape.
    virtual void OnCancel(Dialog& dialog) = 0;
    // Once a frame while the dialog is open: the window's queued messages are handled, as a
    // modal dialog's own loop dispatches them. True when one was.
    virtual bool Idle() = 0;
};

}  // namespace qor::platform
