// The Chat page pass: a state with `sizes.turns` turns in the selected session and
// `sizes.sessions` rows in the session library (sidebar open) takes one keystroke in the
// composer; the pass is update, view, reconcile and layout with the events they post, among
// them Qt's paint of the widgets that changed, so it is the keystroke's whole frame. A repaint
// of the whole window is measured apart. The baseline is the same page built from nothing in
// the same run.

#include "ui_pass_chat.hpp"

#include <QApplication>
#include <QPaintEvent>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <utility>
#include <memory>
#include <string>
#include <vector>

#include "desktop/app/desktop_app.hpp"
#include "desktop/app/session_listing.hpp"
#include "desktop/model/snapshot.hpp"
#include "desktop/views/frame.hpp"
#include "ui/qt/renderer.hpp"
#include "ui/qt/window_image.hpp"

namespace bench_ui {
namespace {

using Clock = std::chrono::steady_clock;
using desktop::DesktopMessage;

constexpr int KEYSTROKES = 30;
// Rows count their age back from this fixed time and view() passes it as the current time, so the
// page does not depend on when the benchmark runs.
constexpr std::int64_t NOW_MS = 1767225600000;  // 2026-01-01

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Sorts its own copy, so the caller's samples keep their order. The vector must not be empty. An
// even count gives the upper of the two middle values: 30 samples give index 15, the 16th
// smallest.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The turn depends on its index alone: even indices are the user's, odd ones the assistant's.
// Callers can therefore extend a transcript by going on with the next index.
desktop::ConversationTurnPreview turn(int i) {
    desktop::ConversationTurnPreview t;
    t.chat_visible = true;
    t.timestamp_label = "01-01 00:00";
    if (i % 2 == 0) {
        t.role_label = "You";
        t.body = "Turn " + std::to_string(i) + ": please rebuild the offset table of the session index and write the record. "
                 "然后把结果写入任务记录。";
        t.blocks.emplace_back(desktop::TurnParagraph{t.body});
        return t;
    }
    t.role_label = "Assistant";
    t.body = "Turn " + std::to_string(i) + ": the agent read the session index, rebuilt the offset table and wrote the "
             "artifact record for the task. 已完成索引重建并写入任务记录。";
    t.blocks.emplace_back(desktop::TurnParagraph{t.body});
    // Only odd indices get here, so the code block comes at 1, 11, 21 and so on, once in ten
    // turns; 6 and 16 have already returned as user turns.
    if (i % 5 == 1) t.blocks.emplace_back(desktop::TurnCode{"bash", "cargo test --workspace -- --nocapture"});
    return t;
}

// The path is unique per index and serves as the key that links a row to its preview. Row i was
// last active i minutes before NOW_MS, which agrees with its label, so rows run from newest to
// oldest.
desktop::SessionRow session_row(int i) {
    desktop::SessionRow row;
    row.id = "session-" + std::to_string(i);
    row.title = "Session " + std::to_string(i) + " · 会话标题";
    row.cwd = "/work/project-" + std::to_string(i % 12);
    row.path = "/work/.kivo/sessions/s" + std::to_string(i) + ".jsonl";
    row.message_count = std::uint64_t(10 + i % 90);
    row.last_active_ms = NOW_MS - std::int64_t(i) * 60000;
    row.agent_profile_id = i % 3 == 0 ? std::optional<std::string>("main") : std::nullopt;
    row.provider = "openai";
    row.model = "gpt-5";
    row.last_active_label = std::to_string(i) + " 分钟前";
    return row;
}

// Builds the snapshot first, creates the app from it, then brings it to the measured state with
// the app's own messages. Only the selected session gets a preview. sizes.sessions must be at
// least 1, because the selected path is read from the first or last row.
desktop::DesktopApp chat_state(const ChatSizes& sizes) {
    desktop::DesktopSnapshot snapshot;
    snapshot.context.cwd = "/work/project-0";
    snapshot.context.defaults.default_provider = "openai";
    snapshot.context.defaults.default_model = "gpt-5";
    snapshot.context.defaults.desktop_language = "en";
    for (int i = 0; i < sizes.sessions; ++i) snapshot.sessions.push_back(session_row(i));
    desktop::SessionConversationPreview preview;
    preview.provider = "openai";
    preview.model = "gpt-5";
    for (int i = 0; i < sizes.turns; ++i) preview.turns.push_back(turn(i));
    // turn() alternates the roles starting with the user, so an even number of turns splits into
    // equal halves.
    preview.user_turns = preview.assistant_turns = std::uint64_t(sizes.turns / 2);
    // The path is copied here because the snapshot is moved away before SelectSession needs it.
    // The preview is stored under the same path, which ties it to the selected session.
    const std::string selected = sizes.select_last ? snapshot.sessions.back().path : snapshot.sessions.front().path;
    snapshot.previews.emplace(selected, std::move(preview));
    auto credentials = std::make_shared<const desktop::CredentialIndex>(
        std::vector<desktop::CredentialIndex::StoredCredential>{{"openai", true}},
        std::vector<desktop::CredentialIndex::EnvCredential>{});
    auto created = desktop::DesktopApp::create(std::make_shared<const desktop::DesktopSnapshot>(std::move(snapshot)),
                                               std::move(credentials));
    desktop::DesktopApp app = std::move(created.app);
    app.verification_loading = false;
    // The sidebar must be open for the session library to be part of the page that is measured.
    app.sidebar_collapsed = false;
    // The session is selected before the filter is set, so the filter acts on a page that already
    // has its selection. An empty filter sends no message at all.
    app.update(desktop::SelectSession{selected});
    if (!sizes.filter.empty()) app.update(desktop::UpdateSessionFilter{sizes.filter});
    return app;
}

ui::Element<DesktopMessage> view(const desktop::DesktopApp& app) {
    return desktop::views::view_app(app, desktop::views::ViewContext{NOW_MS, [](const std::string&) { return true; }});
}

// Counts the paint events and the area they cover.
struct PaintCounter : QObject {
    // Both totals run on until someone sets them to zero; the filter passes do so at the start of
    // each pass.
    std::size_t events = 0;
    double area = 0.0;
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++events;
            const QRect r = static_cast<QPaintEvent*>(event)->rect();
            // The bounding rectangle of each event is added in full. Overlapping widgets count
            // more than once, so the sum can exceed the window's own area.
            area += double(r.width()) * r.height();
        }
        // The base class returns false, so the event goes on to its widget and counting does not
        // suppress the painting.
        return QObject::eventFilter(object, event);
    }
};

// Shows an empty window and runs the events of showing it in the constructor. A clock started
// afterwards therefore measures the page and not the window's opening. Messages from the widgets
// are dropped, since the benchmark feeds the app directly.
struct Window {
    ui::qt::Renderer<DesktopMessage> renderer{[](DesktopMessage) {}};
    Window() {
        renderer.widget()->resize(1440, 900);
        renderer.widget()->show();
        QCoreApplication::processEvents();
    }
};

}  // namespace

// The resident memory of this process, in MiB (0 where unknown).
double resident_mib() {
    // The file exists on Linux; where it cannot be opened the result is 0, and the reports print
    // that instead of failing.
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (f == nullptr) return 0.0;
    char line[256];
    double kib = 0.0;
    while (std::fgets(line, sizeof line, f) != nullptr) {
        // The literal prefix must match before a number is read, so the other lines return 0 and
        // are passed over. The value is in KiB: 204800 becomes 200 MiB.
        if (std::sscanf(line, "VmRSS: %lf kB", &kib) == 1) break;
    }
    std::fclose(f);
    return kib / 1024.0;
}

// The order of the parts matters, since they share one app: the page from nothing, then the
// keystrokes, then the new turns. Each part leaves its changes in the app, so the untouched page
// has to be measured first. Memory is read before the state, with it, and with the page shown.
void report_chat_page(const ChatSizes& sizes) {
    const double rss_before = resident_mib();
    auto start_state = Clock::now();
    desktop::DesktopApp app = chat_state(sizes);
    const double state_ms = ms_since(start_state);
    const double rss_state = resident_mib();
    // Without this check a session that did not load would give fast but meaningless times for an
    // almost empty page.
    if (!app.shown_transcript() || app.shown_transcript()->turns.size() != std::size_t(sizes.turns)) {
        std::printf("chat page: the selected transcript did not load\n");
        return;
    }

    // From nothing: a fresh window builds the whole page.
    std::vector<double> cold;
    std::size_t widgets = 0;
    // Each round has its own window, made before the clock starts and destroyed at the end of the
    // round, so no round can reuse widgets of another.
    for (int i = 0; i < 3; ++i) {
        Window window;
        const auto start = Clock::now();
        window.renderer.render(view(app));
        QCoreApplication::processEvents();
        cold.push_back(ms_since(start));
        widgets = std::size_t(window.renderer.widget()->findChildren<QWidget*>().size());
    }

    // One keystroke at a time: update, view, reconcile and layout, then the paint.
    Window window;
    // This first render is not timed. It gives the keystroke passes an existing tree to reconcile
    // against, which is what sets them apart from the cold passes.
    window.renderer.render(view(app));
    QCoreApplication::processEvents();
    // Taken before the passes below, whose grown transcripts are not the page's.
    const double rss_shown = resident_mib();
    std::string typed;
    std::vector<double> update_ms, view_ms, render_ms, paint_ms, total_ms, laid_out;
    for (int key = 0; key < KEYSTROKES; ++key) {
        // The message carries the whole text so far, not just the new key: "a", "ab", "abc", up to
        // 30 characters. After "z" the letters start again at "a".
        typed.push_back(char('a' + key % 26));
        auto start = Clock::now();
        app.update(desktop::UpdateChatPrompt{typed});
        update_ms.push_back(ms_since(start));
        start = Clock::now();
        auto tree = view(app);
        view_ms.push_back(ms_since(start));
        start = Clock::now();
        // The counter runs over the renderer's whole life, so the pass's own share is the
        // difference between two readings.
        const std::size_t layouts = window.renderer.layouts_computed();
        window.renderer.render(std::move(tree));
        QCoreApplication::processEvents();
        render_ms.push_back(ms_since(start));
        laid_out.push_back(double(window.renderer.layouts_computed() - layouts));
        // Summed per key, so that the slowest value printed is one real frame; the medians of the
        // parts may come from different keys. The forced repaint below is left out.
        total_ms.push_back(update_ms.back() + view_ms.back() + render_ms.back());
        start = Clock::now();
        // repaint() paints before it returns, unlike update(), so the clock covers the whole
        // paint.
        window.renderer.widget()->repaint();
        paint_ms.push_back(ms_since(start));
    }

    // One new turn at a time at the end of the transcript, as a reload brings it: view, then
    // reconcile and layout (the list follows its end) with the events they post.
    std::vector<double> turn_view_ms, turn_render_ms;
    for (int k = 0; k < 5; ++k) {
        // The state is copied before the clock starts, so the cost of the copy is not counted as
        // part of the view.
        desktop::DesktopApp grown = app;
        // The every-turn read of the selected session brings the new turn.
        auto read = std::make_shared<desktop::SessionConversationPreview>(*grown.shown_transcript());
        // The turn goes into a copy of the preview, leaving the one the app still holds unchanged.
        // With 2,000 turns the new indices are 2000 to 2004.
        read->turns.push_back(turn(sizes.turns + k));
        grown.full_transcript = desktop::FullTranscript{*grown.selected_session, std::move(read)};
        auto start = Clock::now();
        auto tree = view(grown);
        turn_view_ms.push_back(ms_since(start));
        start = Clock::now();
        window.renderer.render(std::move(tree));
        QCoreApplication::processEvents();
        turn_render_ms.push_back(ms_since(start));
        // The grown state becomes the start of the next round, so each pass adds exactly one turn
        // to what the window already shows.
        app = std::move(grown);
    }

    const double pass = median(update_ms) + median(view_ms) + median(render_ms);
    const double cold_ms = median(cold);
    std::printf("chat page: %d transcript turns, %d sessions in the library%s%s, %zu widgets (state built in %.0f ms)\n",
                sizes.turns, sizes.sessions, sizes.filter.empty() ? "" : ", library filter ", sizes.filter.c_str(),
                widgets, state_ms);
    std::printf("  first show of the page (view, reconcile, layout, events) median of 3: %.1f ms; resident memory: %.0f MiB "
                "before the state, %.0f with it, %.0f with the page shown\n",
                cold_ms, rss_before, rss_state, rss_shown);
    std::printf("  pass after one keystroke in the composer: %.2f ms (update %.2f + view %.2f + reconcile, layout and "
                "posted events with the paint of what changed %.2f)\n",
                pass, median(update_ms), median(view_ms), median(render_ms));
    std::printf("  slowest keystroke: %.2f ms; nodes laid out afresh per keystroke: %.0f; lazy subtrees kept: %zu\n",
                *std::max_element(total_ms.begin(), total_ms.end()), median(laid_out), window.renderer.lazy_skips());
    std::printf("  a repaint of the whole window (not part of a keystroke's frame): %.2f ms\n", median(paint_ms));
    std::printf("  pass after one new turn at the end, median of 5: %.2f ms (view %.2f + reconcile, layout and posted "
                "events %.2f)\n",
                median(turn_view_ms) + median(turn_render_ms), median(turn_view_ms), median(turn_render_ms));
    std::printf("  the same page from nothing (baseline, same run): %.2f ms\n", cold_ms);
    // A pass of 5 ms against 200 ms from nothing prints 0.0250 and 40.0x.
    std::printf("  ratio pass / from nothing: %.4f (%.1fx faster)\n", pass / cold_ms, cold_ms / pass);
    std::printf("  the pass fits a 16 ms frame: %s\n", pass <= 16.0 ? "yes" : "no");
}

// Types into the session filter on the Chat tab and then on the Sessions tab, with a new window
// but the same app for both. Every measured step goes through the `pass` lambda, which leaves its
// details in the `last_` variables; `split` must copy them before the next pass overwrites them.
void report_filter_typing(const ChatSizes& sizes) {
    // Any filter from the command line is removed, so that typing starts from the full list.
    ChatSizes no_filter = sizes;
    no_filter.filter.clear();
    desktop::DesktopApp app = chat_state(no_filter);
    const std::string typed = "session 4";
    for (const desktop::Tab tab : {desktop::Tab::Chat, desktop::Tab::Sessions}) {
        app.update(desktop::ClearSessionFilter{});
        app.update(desktop::SelectTab{tab});
        Window window;
        window.renderer.render(view(app));
        QCoreApplication::processEvents();
        std::vector<double> laid_out;
        double last_view = 0.0, last_render = 0.0, last_events = 0.0;
        PaintCounter painted;
        // A filter on the application object sees the events of all widgets in its thread, so no
        // widget needs a filter of its own. It is installed after the first render, which is not
        // counted.
        qApp->installEventFilter(&painted);
        std::size_t last_paints = 0;
        double last_area = 0.0;
        double slowest_key_view = 0.0;  // update and view of any filter key below
        // One message's whole frame: update, view, reconcile, layout and the posted events.
        auto pass = [&](desktop::DesktopMessage message, std::vector<double>* view_ms = nullptr) {
            const std::size_t layouts = window.renderer.layouts_computed();
            painted.events = 0;
            painted.area = 0.0;
            // The type is read before the message is moved into update().
            const bool is_key = std::holds_alternative<desktop::UpdateSessionFilter>(message);
            const auto start = Clock::now();
            app.update(std::move(message));
            auto tree = view(app);
            last_view = ms_since(start);
            if (view_ms != nullptr) view_ms->push_back(last_view);
            // Only filter keys enter this maximum; the pass that loads the snapshot does not.
            if (is_key) slowest_key_view = std::max(slowest_key_view, last_view);
            window.renderer.render(std::move(tree));
            // The parts are differences on one running clock. If the view ends at 3 ms, the render
            // at 8 and the events at 10, the parts are 3, 5 and 2 ms.
            last_render = ms_since(start) - last_view;
            QCoreApplication::processEvents();
            const double ms = ms_since(start);
            last_events = ms - last_view - last_render;
            // Read only after the posted events have run, because the paints they bring are part
            // of this pass.
            last_paints = painted.events;
            last_area = painted.area;
            laid_out.push_back(double(window.renderer.layouts_computed() - layouts));
            return ms;
        };
        auto split = [&] {
            // The order is view, render, events, paint count, area, and the printf calls below
            // index it so. The area is in whole windows: 648,000 of the 1,296,000 pixels give 0.5.
            return std::vector<double>{last_view, last_render, last_events, double(last_paints), last_area / (1440.0 * 900.0)};
        };

        // A new snapshot as a reload delivers it: its rows folded on the loading thread.
        auto fresh = std::make_shared<const desktop::DesktopSnapshot>(*app.snapshot);
        auto fold_start = Clock::now();
        // The folds are made from the same snapshot object that the message then carries, and
        // before the pass starts, so their time is reported separately.
        auto folds = std::make_shared<const desktop::SessionRowFolds>(desktop::fold_session_rows(fresh));
        const double fold_ms = ms_since(fold_start);
        const double snapshot_ms = pass(desktop::SnapshotLoaded{fresh, nullptr, false, {}, folds, {}});

        std::vector<double> key_ms;
        std::vector<double> view_ms;
        std::vector<double> first_split;
        // Typed, erased and typed again, one key a pass; the first key is the first after the snapshot.
        for (int round = 0; round < 3; ++round) {
            // A round types 9 prefixes and erases back through 8, so three rounds give 51 samples.
            // Erasing stops at one character; emptying the filter is measured on its own further
            // down.
            for (std::size_t n = 1; n <= typed.size(); ++n) {
                key_ms.push_back(pass(desktop::UpdateSessionFilter{typed.substr(0, n)}, &view_ms));
                if (key_ms.size() == 1) first_split = split();
            }
            for (std::size_t n = typed.size() - 1; n >= 1; --n) key_ms.push_back(pass(desktop::UpdateSessionFilter{typed.substr(0, n)}, &view_ms));
        }
        const double first_ms = key_ms.front();
        // Taken here because later passes keep adding to the same vector. The snapshot pass is
        // among the values, one beside the 51 keys.
        const double keys_laid_out = median(laid_out);

        // A filter that matches nothing: the key that empties the list, and keys typed while it is empty.
        std::vector<double> to_none_ms;
        std::vector<double> none_ms;
        std::vector<double> to_none_split;
        std::vector<double> refill_ms;  // the key that brings the rows back after nothing matched
        std::vector<double> refill_split;
        // The first fill follows a filter that still had text, not an emptied list, so it is not
        // recorded. The last round only fills the list again and stops. Each of the three vectors
        // thus ends with five samples.
        for (int round = 0; round < 6; ++round) {
            const double back_ms = pass(desktop::UpdateSessionFilter{typed});
            if (round > 0) refill_ms.push_back(back_ms);
            if (round == 1) refill_split = split();
            if (round == 5) break;
            to_none_ms.push_back(pass(desktop::UpdateSessionFilter{"session 4x"}));
            if (round == 0) to_none_split = split();
            none_ms.push_back(pass(desktop::UpdateSessionFilter{"session 4xy"}));
        }
        // The key that starts a search (a notice or pill comes and what is below it moves) and the
        // one that ends it, 9 times each.
        std::vector<double> start_ms;
        std::vector<double> end_ms;
        for (int round = 0; round < 9; ++round) {
            // Each round ends with an empty filter, so the next "s" starts a search again.
            start_ms.push_back(pass(desktop::UpdateSessionFilter{"s"}));
            end_ms.push_back(pass(desktop::UpdateSessionFilter{""}));
        }
        std::printf("filter typing on the %s (%d sessions), \"%s\" typed and erased one key a pass:\n",
                    tab == desktop::Tab::Chat ? "Chat sidebar library" : "Sessions page", sizes.sessions, typed.c_str());
        std::printf("  key: median %.2f ms (update and view %.2f), slowest %.2f ms; nodes laid out afresh %.0f\n",
                    median(key_ms), median(view_ms), *std::max_element(key_ms.begin(), key_ms.end()), keys_laid_out);
        std::printf("  new snapshot pass %.2f ms (its rows folded off the pass in %.1f ms), first key after it %.2f ms "
                    "(view %.2f, reconcile and layout %.2f, events and paint %.2f: %.0f widgets painted, %.2f windows of area)\n",
                    snapshot_ms, fold_ms, first_ms, first_split[0], first_split[1], first_split[2], first_split[3],
                    first_split[4]);
        std::printf("  key emptying the list: median %.2f ms, slowest %.2f (the first: view %.2f, reconcile and layout "
                    "%.2f, events and paint %.2f: %.0f widgets painted, %.2f windows of area); key while nothing matches: "
                    "median %.2f ms, slowest %.2f\n",
                    median(to_none_ms), *std::max_element(to_none_ms.begin(), to_none_ms.end()), to_none_split[0],
                    to_none_split[1], to_none_split[2], to_none_split[3], to_none_split[4], median(none_ms),
                    *std::max_element(none_ms.begin(), none_ms.end()));
        std::printf("  key filling the list again after nothing matched: median %.2f ms, slowest %.2f (the first: view %.2f, "
                    "reconcile and layout %.2f, events and paint %.2f: %.0f widgets painted, %.2f windows of area)\n",
                    median(refill_ms), *std::max_element(refill_ms.begin(), refill_ms.end()), refill_split[0],
                    refill_split[1], refill_split[2], refill_split[3], refill_split[4]);
        std::printf("  key starting a search: median %.2f ms, slowest %.2f; key ending it: median %.2f ms, slowest %.2f\n",
                    median(start_ms), *std::max_element(start_ms.begin(), start_ms.end()), median(end_ms),
                    *std::max_element(end_ms.begin(), end_ms.end()));
        std::printf("  slowest update and view of any of these keys: %.2f ms\n", slowest_key_view);
    }
}

// Shows the page once, then moves its transcript to three places and writes an image of the whole
// window at each. The target folder is not created here.
void save_chat_shots(const ChatSizes& sizes, const std::string& folder) {
    desktop::DesktopApp app = chat_state(sizes);
    Window window;
    auto start = Clock::now();
    window.renderer.render(view(app));
    QCoreApplication::processEvents();
    std::printf("chat page with %d turns shown in %.0f ms\n", sizes.turns, ms_since(start));
    // The transcript is the virtual list of bubbles.
    ui::qt::VirtualListNode* transcript = nullptr;
    // The cast picks the list out by its C++ type; if several widgets match, the last one found is
    // kept.
    for (QWidget* w : window.renderer.widget()->findChildren<QWidget*>()) {
        if (auto* list = dynamic_cast<ui::qt::VirtualListNode*>(w)) transcript = list;
    }
    if (transcript == nullptr) {
        std::printf("no transcript list\n");
        return;
    }
    // Asks for a place far past any real length and reads back where the list stopped, which gives
    // the largest offset.
    transcript->scroll_to(1e12);
    const double end = transcript->offset().y();
    const std::pair<const char*, double> places[] = {{"chat-top.png", 0.0}, {"chat-middle.png", 0.5}, {"chat-end.png", 1.0}};
    for (const auto& [name, fraction] : places) {
        // The middle shot goes to half the measured offset, such as 4000 of 8000. The last shot
        // asks past the end again, so it reaches the end as it stands at that moment.
        transcript->scroll_to(fraction < 1.0 ? fraction * end : 1e12);
        // Lets the work posted by the scroll finish before the image is taken and the shown rows
        // are read.
        QCoreApplication::processEvents();
        auto saved = ui::qt::save_window_png(*window.renderer.widget(), std::filesystem::path(folder) / name);
        const auto rows = transcript->shown_rows();
        // front() and back() need at least one shown row, so an empty list prints 0-0. A failed
        // write prints its error, and the loop goes on to the next image.
        std::printf("%s: offset %.0f of %.0f, rows %zu-%zu of %zu have widgets: %s\n", name, transcript->offset().y(), end,
                    rows.empty() ? 0 : rows.front().first, rows.empty() ? 0 : rows.back().first, transcript->row_count(),
                    saved ? "written" : saved.error().c_str());
    }
}

}  // namespace bench_ui
