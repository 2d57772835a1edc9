// Every message box recorded: in the trace, and on standard error where no window may show it.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/message_box.h"
#include "platform/trace.h"
#include "platform/video.h"

namespace qor::platform {

// The one line a box is written to standard error as, "CAPTION: TEXT" (UTF-8), the text's lines
// joined by single spaces.
std::string BoxLine(std::string_view captionUtf8, std::string_view textUtf8);

// Puts the trace and standard error in front of the boxes a platform shows.
class RecordedBoxes final : public IMessageBoxes {
  public:
    // `headless`: every box goes to standard error; otherwise those shown while there is no
    // window, whose system box may never reach the screen.
    RecordedBoxes(std::unique_ptr<IMessageBoxes> shown, Trace& trace, const IVideo& video,
                  bool headless)
        : m_shown(std::move(shown)), m_trace(trace), m_video(video), m_headless(headless) {}

    BoxAnswer Show(std::string_view captionSjis, std::string_view textSjis, BoxButtons buttons,
                   BoxIcon icon) override;

  private:
    std::unique_ptr<IMessageBoxes> m_shown;
    Trace& m_trace;
    const IVideo& m_video;
    bool m_headless;
};

}  // namespace qor::platform
