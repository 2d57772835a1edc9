// The trace line and the standard-error line of every message box.
#include "platform/recorded_boxes.h"

#include <cstdio>

#include "platform/text_codec.h"

namespace qor::platform {

// Show converts caption and text to UTF-8 for the records, then passes the original Shift-JIS on
// to the wrapped boxes and returns their answer. BoxLine folds a text of several lines into one
// for standard error.
std::string BoxLine(std::string_view captionUtf8, std::string_view textUtf8) {
    std::string line = std::string(captionUtf8) + ": ";
    const size_t textStart = line.size();
    bool lineStart = false;
    for (char c : textUtf8) {
        if (c == '\r') continue;
        if (c == '\n') {
            // A break is only remembered, so several in a row give one space and a trailing one
            // none: "A\r\n\r\n  B" becomes "A B".
            lineStart = true;
            continue;
        }
        // A continued line's indent goes with its line break.
        if (lineStart && (c == ' ' || c == '\t')) continue;
        if (lineStart && line.size() > textStart) line += ' ';
        lineStart = false;
        line += c;
    }
    return line;
}

BoxAnswer RecordedBoxes::Show(std::string_view captionSjis, std::string_view textSjis,
                              BoxButtons buttons, BoxIcon icon) {
    const std::string caption = SjisToUtf8(captionSjis), text = SjisToUtf8(textSjis);
    // Recorded before the box is shown, since Show returns only with the answer.
    m_trace.EventUtf8("box", caption + "|" + text);
    if (m_headless || !m_video.HasWindow()) {
        std::fprintf(stderr, "%s\n", BoxLine(caption, text).c_str());
        std::fflush(stderr);
    }
    return m_shown->Show(captionSjis, textSjis, buttons, icon);
}

}  // namespace qor::platform
