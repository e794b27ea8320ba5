// Measures one view pass of the renderer over 2,000 transcript-like rows: the element tree is
// built afresh with one character changed in one row, then reconciled and laid out. Compares
// it with building the same widgets from nothing. Then a long list: 20,000 rows in a visible
// window, the first pass and a pass changing every text, against the same passes over 2,000
// rows measured in the same run (per row; 1.0 is linear). Runs offscreen unless
// QT_QPA_PLATFORM says otherwise. Last, the real Chat page after one keystroke in the composer
// (ui_pass_chat.cpp). `--subtract-opaque-siblings` keeps Qt's repaint subtraction
// of opaque siblings on, to show what turning it off saves; `--chat-page` runs the Chat page only,
// `--long-list` the long lists only (a column and a virtual list of the same rows).
// Sizes: `--turns=N` and `--sessions=N` (Chat page, default 2,000 and 500), `--rows=N` (the long
// list, default 20,000), `--filter=TEXT` (a library filter standing during the composer keystrokes),
// `--select-last` (the Chat page's selected session is the library's last row);
// `--filters` runs only the filter-typing passes; `--shots=DIR` writes images of the Chat page
// scrolled to the transcript's top, middle and end.

#include <QApplication>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "ui_pass_chat.hpp"
#include "ui/qt/application.hpp"
#include "ui/qt/renderer.hpp"
#include "ui/style/palette.hpp"

namespace {

struct Open {
    int row = 0;
};
using Msg = std::variant<Open>;
using El = ui::Element<Msg>;
using Clock = std::chrono::steady_clock;

constexpr int ROWS = 2000;
constexpr int PASSES = 30;

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::string paragraph(int row, int edit, bool every_row) {
    std::string text = "Turn " + std::to_string(row) +
                       ": the agent read the session index, rebuilt the offset table and wrote the artifact "
                       "record for the task. 已完成索引重建并写入任务记录。";
    if (every_row || row == ROWS / 2) {
        text += char('a' + edit % 26);  // the character that changes between passes
    }
    return text;
}

El bubble(int row, int edit, bool every_row) {
    const bool user = row % 2 == 0;
    const ui::Palette& p = ui::palette();
    auto blocks = ui::column<Msg>(ui::text(paragraph(row, edit, every_row)).size(14).line_height(1.55f).color(p.text_primary).width(ui::Fill))
                      .spacing(8);
    if (row % 5 == 4) {
        blocks.children.push_back(
            ui::container<Msg>(ui::column<Msg>(ui::text("bash").size(10).color(p.text_meta),
                                               ui::text("cargo test --workspace -- --nocapture").font(ui::Font::Monospace).size(12).line_height(1.35f).width(ui::Fill))
                                   .spacing(5))
                .style(ui::InsetTileStyle{})
                .padding({10, 12}));
    }
    auto body = ui::column<Msg>(ui::row<Msg>(ui::text(user ? "You" : "varnock").size(10).color(p.text_meta),
                                             ui::text("3 分钟前").size(10).color(p.text_secondary),
                                             ui::button<Msg>(ui::text("Open").size(10)).on_press(Open{row}).style(ui::ButtonStyle{2}).padding({2, 8}))
                                    .spacing(10)
                                    .align_y(ui::Alignment::Center),
                                std::move(blocks))
                    .spacing(8);
    return ui::container<Msg>(ui::container<Msg>(std::move(body))
                                  .style(ui::BubbleStyle{std::uint8_t(user ? 0 : 3)})
                                  .padding({10, 14})
                                  .max_width(user ? 780.0f : 940.0f))
        .width(ui::Fill)
        .align_x(user ? ui::Alignment::End : ui::Alignment::Start);
}

El transcript(int edit, int rows = ROWS, bool every_row = false) {
    auto items = ui::column<Msg>().spacing(18);
    items.children.reserve(std::size_t(rows));
    for (int row = 0; row < rows; ++row) {
        items.children.push_back(bubble(row, edit, every_row));
    }
    auto column = ui::container<Msg>(std::move(items).width(ui::Fill)).width(ui::Fill).max_width(1080).center_x();
    return ui::container<Msg>(ui::scrollable<Msg>(std::move(column)).height(ui::Fill).width(ui::Fill).anchor_end())
        .style(ui::CanvasStyle{})
        .padding({4, 32, 0, 32})
        .width(ui::Fill)
        .height(ui::Fill);
}

// The same rows in a virtual list: widgets only for the rows near the view.
El virtual_transcript(int edit, int rows) {
    auto key = [edit](std::size_t row) { return std::to_string(row) + ":" + std::to_string(edit); };
    auto build = [edit](std::size_t row) -> El {
        return ui::container<Msg>(bubble(int(row), edit, true)).width(ui::Fill).max_width(1080).center_x();
    };
    return ui::container<Msg>(ui::virtual_list<Msg>(std::size_t(rows), key, build).spacing(18).anchor_end())
        .style(ui::CanvasStyle{})
        .padding({4, 32, 0, 32})
        .width(ui::Fill)
        .height(ui::Fill);
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct LongPass {
    double first_ms = 0.0;        // into an empty visible window, with the events it posted
    double every_text_ms = 0.0;   // tree built again with every text changed, reconciled, events
};

LongPass long_list_passes(int rows, bool virtual_list = false) {
    ui::qt::Renderer<Msg> renderer([](Msg) {});
    renderer.widget()->resize(1440, 900);
    renderer.widget()->show();
    QCoreApplication::processEvents();
    LongPass result;
    auto start = Clock::now();
    renderer.render(virtual_list ? virtual_transcript(0, rows) : transcript(0, rows, true));
    QCoreApplication::processEvents();
    result.first_ms = ms_since(start);
    start = Clock::now();
    renderer.render(virtual_list ? virtual_transcript(1, rows) : transcript(1, rows, true));
    QCoreApplication::processEvents();
    result.every_text_ms = ms_since(start);
    return result;
}

void report_long_list(int long_rows) {
    {
        const LongPass small = long_list_passes(ROWS, true);
        const LongPass large = long_list_passes(long_rows, true);
        std::printf("virtual list: %d rows in a visible 1440x900 window (baseline: %d rows, same run)\n", long_rows, ROWS);
        std::printf("  first pass: %.1f ms (baseline %.1f ms); pass changing every text: %.1f ms (baseline %.1f ms)\n",
                    large.first_ms, small.first_ms, large.every_text_ms, small.every_text_ms);
    }
    const LongPass small = long_list_passes(ROWS);
    const LongPass large = long_list_passes(long_rows);
    const double scale = double(long_rows) / ROWS;
    std::printf("long list: %d rows in a visible 1440x900 window (baseline: %d rows, same run)\n", long_rows, ROWS);
    std::printf("  first pass: %.1f ms (baseline %.1f ms); per-row ratio %.2f (1.00 is linear)\n", large.first_ms,
                small.first_ms, large.first_ms / (small.first_ms * scale));
    std::printf("  pass changing every text: %.1f ms (baseline %.1f ms); per-row ratio %.2f\n", large.every_text_ms,
                small.every_text_ms, large.every_text_ms / (small.every_text_ms * scale));
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    bool keep_subtraction = false;
    bool chat_only = false;
    bool filters_only = false;
    bool long_only = false;
    std::string shots;
    int long_rows = 20000;
    bench_ui::ChatSizes sizes;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](std::string_view name) -> std::optional<std::string> {
            if (arg.starts_with(name) && arg.size() > name.size() && arg[name.size()] == '=') return arg.substr(name.size() + 1);
            return std::nullopt;
        };
        if (arg == "--subtract-opaque-siblings") keep_subtraction = true;
        else if (arg == "--chat-page") chat_only = true;
        else if (arg == "--filters") filters_only = true;
        else if (arg == "--long-list") long_only = true;
        else if (arg == "--select-last") sizes.select_last = true;
        else if (auto v = value("--turns")) sizes.turns = std::stoi(*v);
        else if (auto v = value("--sessions")) sizes.sessions = std::stoi(*v);
        else if (auto v = value("--rows")) long_rows = std::stoi(*v);
        else if (auto v = value("--filter")) sizes.filter = *v;
        else if (auto v = value("--shots")) shots = *v;
        else {
            std::fprintf(stderr, "unknown argument: %s\n", arg.c_str());
            return 2;
        }
    }
    if (keep_subtraction) {
        qputenv("QT_NO_SUBTRACTOPAQUESIBLINGS", "0");  // prepare_qt_environment leaves a set value alone
    }
    ui::qt::ApplicationScope application(ui::qt::WindowSettings{});
    std::printf("Qt's subtraction of opaque siblings: %s\n", keep_subtraction ? "on" : "off (as the application runs)");
    if (!shots.empty()) {
        bench_ui::save_chat_shots(sizes, shots);
        return 0;
    }
    if (chat_only) {
        bench_ui::report_chat_page(sizes);
        return 0;
    }
    if (long_only) {
        report_long_list(long_rows);
        return 0;
    }
    if (filters_only) {
        bench_ui::report_filter_typing(sizes);
        return 0;
    }

    // From nothing: a fresh renderer builds every widget and lays the window out.
    std::vector<double> cold;
    std::size_t widgets = 0;
    for (int i = 0; i < 3; ++i) {
        ui::qt::Renderer<Msg> renderer([](Msg) {});
        renderer.widget()->resize(1440, 900);
        renderer.widget()->show();
        El tree = transcript(0);
        const auto start = Clock::now();
        renderer.render(std::move(tree));
        QCoreApplication::processEvents();  // the events the new widgets posted, as the loop would
        cold.push_back(ms_since(start));
        widgets = std::size_t(renderer.widget()->findChildren<QWidget*>().size());
    }

    // Warm passes: build the tree again with one character changed, reconcile and lay out.
    ui::qt::Renderer<Msg> renderer([](Msg) {});
    renderer.widget()->resize(1440, 900);
    renderer.widget()->show();
    renderer.render(transcript(0));
    QCoreApplication::processEvents();
    std::vector<double> build;
    std::vector<double> reconcile;
    std::vector<double> paint;
    for (int pass = 1; pass <= PASSES; ++pass) {
        auto start = Clock::now();
        El tree = transcript(pass);
        build.push_back(ms_since(start));
        start = Clock::now();
        renderer.render(std::move(tree));
        QCoreApplication::processEvents();
        reconcile.push_back(ms_since(start));
        start = Clock::now();
        renderer.widget()->repaint();
        paint.push_back(ms_since(start));
    }

    const double cold_ms = median(cold);
    const double build_ms = median(build);
    const double reconcile_ms = median(reconcile);
    const double pass_ms = build_ms + reconcile_ms;
    std::printf("ui_pass: %d transcript rows, %zu widgets\n", ROWS, widgets);
    std::printf("  view pass after a one-character change: %.2f ms (element tree %.2f ms + reconcile, layout and posted events %.2f ms)\n",
                pass_ms, build_ms, reconcile_ms);
    std::printf("  paint of the visible window after the pass: %.2f ms\n", median(paint));
    std::printf("  building the same widgets from nothing (reconcile into an empty window, layout, posted events): %.2f ms\n", cold_ms);
    std::printf("  ratio pass / from nothing: %.4f (%.1fx faster)\n", pass_ms / cold_ms, cold_ms / pass_ms);
    std::printf("  fits a 16 ms frame: %s\n", pass_ms + median(paint) <= 16.0 ? "yes" : "no");
    report_long_list(long_rows);
    bench_ui::report_chat_page(sizes);
    bench_ui::report_filter_typing(sizes);
    return 0;
}
