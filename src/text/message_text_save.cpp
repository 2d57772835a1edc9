// What a saved game keeps of the message text, and the page brought back after a load.
#include <algorithm>

#include "text/message_text.h"

namespace qor {

// Saving copies the page, the prepared text, the read offset, the continue flag and the newest
// backlog entry's voice out of m_state. Restore resets the scenario, then fills the same state
// from the file. RestorePage needs that restored text: it redraws the current window and replays
// the page from the window's origin.
void CMessageText::Save(SaveFile& f) const {
    const TextState& s = m_state;
    f.header.lastVoice = s.backlog.empty() ? std::string() : s.backlog.back().voice;
    f.header.readOffset = static_cast<int32_t>(s.readPos);
    f.texts.pageText = s.currentText;
    f.texts.preparedText = s.prepared;
    f.state.continueFlag = s.continueFlag ? 1 : 0;
}

void CMessageText::Restore(const SaveFile& f) {
    TextState& s = m_state;
    ResetForScenario();
    s.currentText = f.texts.pageText.substr(0, kTextBufferBytes - 1);
    s.prepared = f.texts.preparedText.substr(0, kTextBufferBytes - 1);
    // Clamped after the prepared text is set, because its size is the limit: with 10 bytes
    // prepared, a saved 50 becomes 10 and -3 becomes 0.
    s.readPos = std::clamp<size_t>(static_cast<size_t>(std::max(f.header.readOffset, 0)), 0,
                                   s.prepared.size());
    s.pageMark = s.readPos;
    s.continueFlag = f.state.continueFlag != 0;
    // The backlog starts again with the page on screen.
    s.backlog.clear();
    s.backlogCounter = 0;
    CaptureBacklog(m_host.PlayMode() == 2 ? s.prepared : s.currentText);
    s.pageChars = static_cast<int>(s.currentText.size() / 2);
    SetDeadline();
    m_typingWindow = m_host.CurrentWindowIndex();
}

void CMessageText::RestorePage() {
    TextWindow* w = Current();
    if (!w || m_state.currentText.empty()) return;
    const int index = m_host.CurrentWindowIndex();
    m_host.DrawWindow(index);
    w->penX = w->originX;
    w->penY = w->originY;
    w->row = w->column = 0;
    Replay(index, m_state.currentText);
    FlushChanged();
}

}  // namespace qor
