// Connects the player actions' text side to the message text: the page and name label on a click,
// the taken choice, and the backlog entries and pages.
#pragma once

#include <functional>
#include <string>

#include "app/core_action_host.h"
#include "text/message_text.h"

namespace qor {

// `choiceText` gives the text of a choice of the current choice block (Shift-JIS).
void WireActionsToText(CoreActionHost& host, CMessageText& text,
                       std::function<std::string(int choice)> choiceText);

// True when a backlog entry's text ends a page (its last tag is a page end).
bool EndsBacklogPage(std::string_view text);

}  // namespace qor
