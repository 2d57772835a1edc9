// The player actions' text side, over the message text.
#include "app/action_text_wiring.h"

namespace qor {

// Fills the host's text callbacks with small functions that act on one message text, which they
// hold by reference, so that text must outlive the callbacks. Backlog entries are handed out as
// place, voice and a page-end mark. The mark is set when the text's last two bytes are a backslash
// or @ and then f or F, as in "end@f".
bool EndsBacklogPage(std::string_view text) {
    if (text.size() < 2) return false;
    const char tag = text[text.size() - 2], letter = text.back();
    return (tag == '\\' || tag == '@') && (letter == 'f' || letter == 'F');
}

void WireActionsToText(CoreActionHost& host, CMessageText& text,
                       std::function<std::string(int choice)> choiceText) {
    CoreActionHost::TextSide& t = host.text;
    t.clearPage = [&text](int) { text.ClearPage(); };
    t.endPageWait = [&text] { text.EndPageWait(); };
    t.clearNameLabel = [&text] { text.State().nameLabel.clear(); };
    t.redrawWindowText = [&text] { text.RedrawPage(false); };
    t.finishChoice = [&text, choiceText = std::move(choiceText)](int choice) {
        // Without a choice text function the choice still finishes, with an empty text.
        text.FinishChoice(choiceText ? choiceText(choice) : std::string());
    };
    t.backlogCount = [&text] { return static_cast<int>(text.State().backlog.size()); };
    t.backlogEntry = [&text](int i) {
        const auto& log = text.State().backlog;
        // A position outside the backlog gives a default entry.
        if (i < 0 || i >= static_cast<int>(log.size())) return BacklogEntryInfo{};
        const BacklogEntry& e = log[i];
        return BacklogEntryInfo{e.left, e.top, e.right, e.bottom, e.voice, EndsBacklogPage(e.text)};
    };
    t.drawBacklogPage = [&text](int first, int hovered) {
        if (first >= 0) text.DrawBacklogPage(static_cast<size_t>(first), hovered);
    };
}

}  // namespace qor
