#pragma once

// The real Chat page in the ui_pass benchmark.

namespace bench_ui {

// Measures the view and render pass of the Chat page after one keystroke in the composer,
// with a long transcript selected and a full session library in the sidebar, against
// building the same page from nothing; prints the figures. Needs the Qt application.
void report_chat_page();

}  // namespace bench_ui
