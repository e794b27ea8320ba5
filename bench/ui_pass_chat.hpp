#pragma once

#include <string>

// The real Chat page in the ui_pass benchmark.

namespace bench_ui {

struct ChatSizes {
    int turns = 2000;     // in the selected session
    int sessions = 500;   // in the library
    std::string filter;   // a library filter standing while the composer is typed into
    bool select_last = false;  // the selected session is the library's last row, not its first
};

// Measures the view and render pass of the Chat page after one keystroke in the composer,
// with a long transcript selected and a full session library in the sidebar, against
// building the same page from nothing; then the pass after one new turn at the transcript's end
// (the list anchored there). Prints the figures. Needs the Qt application.
void report_chat_page(const ChatSizes& sizes);

// Typing "session 4" into the library filter (Chat sidebar) and into the same filter with the
// Sessions page shown, one pass per keystroke; prints the figures.
void report_filter_typing(const ChatSizes& sizes);

// Shows the Chat page with `sizes.turns` turns and writes window images with the transcript
// scrolled to its top, middle and end into `folder` (chat-top.png, chat-middle.png, chat-end.png).
void save_chat_shots(const ChatSizes& sizes, const std::string& folder);

}  // namespace bench_ui
