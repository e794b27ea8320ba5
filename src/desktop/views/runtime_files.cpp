// The runtime files panel of the Settings tab: which runtime the desktop sees, where its
// settings and doctrine files live, and a button that opens each place.

#include <fmt/format.h>

#include "desktop/common/text.hpp"
#include "desktop/views/fields.hpp"
#include "desktop/views/kit.hpp"
#include "desktop/views/pages.hpp"
#include "desktop/views/runtime_health.hpp"
#include "desktop/views/state_kit.hpp"

namespace desktop::views {
namespace runtime_files_view {

using M = DesktopMessage;

// Display limits only. They are passed to truncate_middle for the text of the rows, while the
// buttons carry the full path, so changing them cannot affect what gets opened.
constexpr std::size_t kPathLimit = 42;
constexpr std::size_t kDailyRootLimit = 28;

// Shortens the path in the middle, which keeps both its start and its file name end in view.
// Nothing here checks that the path exists; doctrine_row adds that for the files that need it.
Element path_row(std::string_view label, const std::string& path) {
    return key_value_row<M>(label, desktop::truncate_middle(path, kPathLimit));
}

// The path when the file exists, else the note that it is missing.
Element doctrine_row(const DesktopApp& app, std::string_view label, const std::string& path, bool exists) {
    // The exists flag comes from the snapshot, not from a look at the disk here, so the row is as
    // fresh as the last snapshot. doctrine_button takes the same flag, which keeps the row and its
    // button in step.
    if (exists) return path_row(label, path);
    return key_value_row<M>(label, app.localized("Missing in workspace root", "当前工作区根目录缺失"));
}

// Hands OpenPath the path as the snapshot holds it, not the shortened text of path_row, which
// would name no real file once its middle is cut out.
Element open_button(std::string label, const std::string& path) {
    return action_button<M>(label).on_press(OpenPath{path});
}

// "Open X" that opens the file when it exists, else the disabled "X missing".
Element doctrine_button(const DesktopApp& app, std::string_view name, const std::string& path, bool exists) {
    // The file name is formatted into both language variants before localized picks one. For
    // MEMORY that gives "Open MEMORY" or its Chinese form, and the name itself stays untranslated.
    if (exists) return open_button(app.localized(fmt::format("Open {}", name), fmt::format("打开 {}", name)), path);
    return action_button<M>(app.localized(fmt::format("{} missing", name), fmt::format("{} 缺失", name)));
}

// Takes the row by value and sets the gap between its buttons here, so the three button groups
// share one spacing and their callers leave it unset.
Element button_field(std::string_view caption, ui::Row<M> buttons) {
    return labeled_field<M>(caption, std::nullopt, std::move(buttons).spacing(10));
}

Element status_chips(const DesktopApp& app) {
    // A reference into the snapshot, used only while the chips are being built.
    const RuntimeStatus& r = app.snapshot->runtime;
    return ui::row<M>(pill_owned<M>(fmt::format("{} · v{}", app.localized("Version", "版本"), r.app_version)),
                      pill_owned<M>(fmt::format("{} · {}", app.localized("Network", "网络"),
                                                network_state_label(app, r.network_state))),
                      pill_owned<M>(fmt::format("{} · {}", app.localized("Heart", "心跳"),
                                                health_state_label(app, r.heartbeat))))
        .spacing(8);
}

// Takes the column by value and returns it with the rows added. The caller has to assign the
// result back, since its own variable has been moved from; push_path_rows and push_button_rows
// follow the same pattern.
ui::Column<M> push_runtime_rows(ui::Column<M> body, const DesktopApp& app) {
    const RuntimeStatus& r = app.snapshot->runtime;
    // The pairs put the part before the whole: three active agents out of five loaded reads 3/5.
    // The counts are printed as given, so nothing is divided and a total of zero simply reads 0/0.
    return std::move(body)
        .push(key_value_row<M>(app.localized("Active agents", "活跃代理"),
                               fmt::format("{}/{}", r.active_agent_count, r.loaded_agent_count)))
        .push(key_value_row<M>(app.localized("Auth coverage", "鉴权覆盖"),
                               fmt::format("{} / {} providers ready", r.auth_ready_provider_count,
                                           r.total_provider_count)))
        .push(key_value_row<M>(app.localized("Runtime processes", "运行进程"),
                               fmt::format("{} desktop · {} bridge · {} rpc", r.desktop_processes,
                                           r.bridge_processes, r.rpc_processes)));
}

ui::Column<M> push_path_rows(ui::Column<M> body, const DesktopApp& app) {
    const DesktopContext& c = app.snapshot->context;
    // Both languages show the note count and then the folder, with only the wording around the
    // count differing. The folder gets the shorter limit because it shares its tile with that
    // count: 12 notes reads "12 notes · " followed by at most a shortened root.
    const std::string daily = app.is_chinese() ? fmt::format("{} 条记录 · {}", c.workspace_daily_memory_note_count,
                                                             desktop::truncate_middle(c.workspace_daily_memory_root,
                                                                                      kDailyRootLimit))
                                               : fmt::format("{} notes · {}", c.workspace_daily_memory_note_count,
                                                             desktop::truncate_middle(c.workspace_daily_memory_root,
                                                                                      kDailyRootLimit));
    // Rows appear in the order they are pushed. MEMORY.md and HEARTBEAT.md go through doctrine_row
    // because the snapshot's flags can mark them missing; the other paths are shown without such a
    // test.
    return std::move(body)
        .push(path_row(app.localized("Global settings", "全局设置"), c.global_settings_path))
        .push(path_row(app.localized("Project settings", "项目设置"), c.project_settings_path))
        .push(path_row(app.localized("Sessions root", "会话目录"), c.sessions_dir))
        .push(path_row(app.localized("Artifact library", "证据库目录"), c.artifact_library_path))
        .push(path_row("AGENTS.md", c.workspace_agents_path))
        .push(doctrine_row(app, "MEMORY.md", c.workspace_memory_path, c.workspace_memory_exists))
        .push(doctrine_row(app, "HEARTBEAT.md", c.workspace_heartbeat_path, c.workspace_heartbeat_exists))
        .push(metric_tile<M>(app.localized("Daily memory", "日记忆"), daily));
}

ui::Column<M> push_button_rows(ui::Column<M> body, const DesktopApp& app) {
    // The context is only borrowed here. The three rows are built first and then moved into the
    // body, each under its own caption.
    const DesktopContext& c = app.snapshot->context;
    auto roots = ui::row<M>(open_button(app.localized("Open global", "打开全局"), c.global_settings_path),
                            open_button(app.localized("Open project", "打开项目"), c.project_settings_path),
                            open_button(app.localized("Open sessions", "打开会话"), c.sessions_dir),
                            open_button(app.localized("Open artifacts", "打开证据库"), c.artifact_library_path));
    // Only the MEMORY and HEARTBEAT buttons depend on an exists flag. The repo, AGENTS and daily
    // memory buttons stay pressable in every case.
    auto doctrine =
        ui::row<M>(open_button(app.localized("Open repo", "打开仓库"), c.cwd),
                   open_button(app.localized("Open AGENTS", "打开 AGENTS"), c.workspace_agents_path),
                   doctrine_button(app, "MEMORY", c.workspace_memory_path, c.workspace_memory_exists),
                   doctrine_button(app, "HEARTBEAT", c.workspace_heartbeat_path, c.workspace_heartbeat_exists),
                   open_button(app.localized("Open daily memory", "打开日记忆"), c.workspace_daily_memory_root));
    auto more = ui::row<M>(open_button(app.localized("Open models", "打开模型"), c.global_models_path),
                           open_button(app.localized("Open vault", "打开 Vault"), c.vault_root_path),
                           open_button(app.localized("Open control", "打开控制台"), c.control_plane_state_path),
                           open_button(app.localized("Open workers", "打开 Worker"), c.control_plane_workers_path));
    return std::move(body)
        .push(button_field(app.localized("Open roots", "打开根目录"), std::move(roots)))
        .push(button_field(app.localized("Doctrine files", "准则文件"), std::move(doctrine)))
        .push(button_field(app.localized("More runtime files", "更多运行时文件"), std::move(more)));
}

}  // namespace runtime_files_view

Element view_runtime_files(const DesktopApp& app, const ViewContext&) {
    using namespace runtime_files_view;
    // The chips seed the column, and the steps below append in reading order: runtime figures,
    // paths, then buttons. Each step consumes the body and returns it, so dropping an assignment
    // would leave a moved-from column for the next one.
    auto body = ui::column<M>(status_chips(app)).spacing(10);
    body = push_runtime_rows(std::move(body), app);
    body = push_path_rows(std::move(body), app);
    body = push_button_rows(std::move(body), app);
    return section_card<M>(app.localized("Runtime files", "运行时文件"),
                           app.localized("Core paths + doctrine", "核心路径 + 准则"), std::move(body));
}

}  // namespace desktop::views
