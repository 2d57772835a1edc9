// Modal message boxes: caption and text arrive as Shift-JIS and are converted at the edge.
#pragma once

#include <string_view>

namespace qor::platform {

enum class BoxButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class BoxIcon { None, Exclamation, Question, Information };
// The answers keep the system's numbering, which the engine compares against.
enum class BoxAnswer { Ok = 1, Cancel = 2, Yes = 6, No = 7 };

class IMessageBoxes {
  public:
    virtual ~IMessageBoxes() = default;
    virtual BoxAnswer Show(std::string_view captionSjis, std::string_view textSjis,
                           BoxButtons buttons, BoxIcon icon) = 0;
};

}  // namespace qor::platform
