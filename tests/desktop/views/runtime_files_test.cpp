/*
 * Checks the runtime files panel, which lists paths and runtime figures and offers buttons to open
 * the paths. Each test starts from a snapshot in which the paths differ from one another, renders
 * it through panel, and reads a row as the text that follows its label. What a row shows and what
 * its button opens are checked apart, because long paths are shortened on screen only.
 */
#include <gtest/gtest.h>

#include "desktop/views/pages.hpp"
#include "health_fixture.hpp"

namespace runtime_files_test {

using namespace desktop;
using namespace desktop::views;
using health_fixture::chinese;
using test_support::app_of;
using ui::testing::find_button;
using ui::testing::has_text;
using ui::testing::press;

class RuntimeFiles : public test_support::KivoTree {
protected:
    // The exists flag for AGENTS.md is not set here, unlike those for MEMORY.md and HEARTBEAT.md,
    // whose buttons depend on it. A path shared by two fields would hide a button wired to the
    // wrong one.
    static DesktopSnapshot snapshot() {
        DesktopSnapshot s;
        DesktopContext& c = s.context;
        c.cwd = "/w";
        c.global_settings_path = "/a/settings.json";
        c.project_settings_path = "/w/.kivo/settings.json";
        c.global_models_path = "/a/models.json";
        c.sessions_dir = "/a/sessions";
        c.artifact_library_path = "/w/.kivo/artifacts";
        c.vault_root_path = "/w/.kivo/vault";
        c.control_plane_state_path = "/w/.kivo/control.json";
        c.control_plane_workers_path = "/w/.kivo/workers.json";
        c.workspace_agents_path = "/w/AGENTS.md";
        c.workspace_memory_path = "/w/MEMORY.md";
        c.workspace_heartbeat_path = "/w/HEARTBEAT.md";
        c.workspace_daily_memory_root = "/w/memory";
        c.workspace_memory_exists = true;
        c.workspace_heartbeat_exists = true;
        s.runtime.app_version = "0.9.1";
        return s;
    }

    static Element panel(const DesktopApp& app) { return view_runtime_files(app, ViewContext{}); }

};

TEST_F(RuntimeFiles, EveryButtonOpensItsWholePath) {
    const Element tree = panel(app_of(snapshot()));
    struct Case {
        const char* label;
        const char* path;
    } cases[] = {
        {"Open global", "/a/settings.json"},         {"Open project", "/w/.kivo/settings.json"},
        {"Open sessions", "/a/sessions"},            {"Open artifacts", "/w/.kivo/artifacts"},
        {"Open repo", "/w"},                         {"Open AGENTS", "/w/AGENTS.md"},
        {"Open MEMORY", "/w/MEMORY.md"},             {"Open HEARTBEAT", "/w/HEARTBEAT.md"},
        {"Open daily memory", "/w/memory"},          {"Open models", "/a/models.json"},
        {"Open vault", "/w/.kivo/vault"},            {"Open control", "/w/.kivo/control.json"},
        {"Open workers", "/w/.kivo/workers.json"},
    };
    for (const Case& c : cases) EXPECT_EQ(press(tree, c.label), DesktopMessage(OpenPath{c.path})) << c.label;
    // Comparing the totals catches a button that the table does not list; a new button needs a new
    // row here.
    EXPECT_EQ(ui::testing::all_of<ui::Button<DesktopMessage>>(tree).size(), std::size(cases));
    for (const char* caption : {"Open roots", "Doctrine files", "More runtime files"}) EXPECT_TRUE(has_text(tree, caption));
}

// A missing MEMORY.md or HEARTBEAT.md changes three things: the row shows a note in place of the
// path, the button gets another label, and it has no press message. AGENTS.md keeps its path and a
// working button when its flag is false.
TEST_F(RuntimeFiles, MissingDoctrineFilesShowANoteAndADisabledButton) {
    DesktopSnapshot s = snapshot();
    s.context.workspace_memory_exists = false;
    s.context.workspace_heartbeat_exists = false;
    s.context.workspace_agents_exists = false;
    const Element tree = panel(app_of(s));
    EXPECT_EQ(ui::testing::text_after(tree, "MEMORY.md"), "Missing in workspace root");
    EXPECT_EQ(ui::testing::text_after(tree, "HEARTBEAT.md"), "Missing in workspace root");
    EXPECT_EQ(ui::testing::text_after(tree, "AGENTS.md"), "/w/AGENTS.md") << "AGENTS.md is shown whether or not it exists";
    for (const char* label : {"MEMORY missing", "HEARTBEAT missing"}) {
        const auto* b = find_button(tree, label);
        ASSERT_NE(b, nullptr) << label;
        EXPECT_FALSE(b->press_message.has_value()) << label;
    }
    EXPECT_EQ(find_button(tree, "Open MEMORY"), nullptr);
    EXPECT_EQ(press(tree, "Open AGENTS"), DesktopMessage(OpenPath{"/w/AGENTS.md"}));

    const Element zh = panel(chinese(app_of(s)));
    EXPECT_EQ(ui::testing::text_after(zh, "MEMORY.md"), "当前工作区根目录缺失");
    ASSERT_NE(find_button(zh, "HEARTBEAT 缺失"), nullptr);
    EXPECT_FALSE(press(zh, "MEMORY 缺失").has_value());
    EXPECT_EQ(press(zh, "打开 AGENTS"), DesktopMessage(OpenPath{"/w/AGENTS.md"}));
}

// Settings and session paths may have 42 characters. A longer one keeps (42 - 1) / 2 = 20 at each
// end around the ellipsis, so the 43 characters of longer become 41. The daily memory row shares
// its space with the note count and cuts sooner: its 37 characters keep 13 at each end.
TEST_F(RuntimeFiles, LongPathsAreCutInTheMiddleByCharacters) {
    DesktopSnapshot s = snapshot();
    const std::string exact(42, 'a');
    const std::string longer = "/" + std::string(20, 'b') + "/" + std::string(21, 'c');  // 43 characters
    // The Chinese characters take three bytes each in UTF-8. Counting bytes would move the cut and
    // could split a character; counting characters keeps "/项目/" plus 16 x in front and "置/文件/"
    // plus 15 y behind, 20 each.
    const std::string wide = "/项目/" + std::string(17, 'x') + "/设置/配置/文件/" + std::string(15, 'y');  // 46
    s.context.global_settings_path = exact;
    s.context.project_settings_path = longer;
    s.context.sessions_dir = wide;
    s.context.workspace_daily_memory_root = "/home/operator/workspace/memory/daily";  // 37 characters
    s.context.workspace_daily_memory_note_count = 4;
    const Element tree = panel(app_of(s));
    EXPECT_EQ(ui::testing::text_after(tree, "Global settings"), exact);
    EXPECT_EQ(ui::testing::text_after(tree, "Project settings"), "/" + std::string(19, 'b') + "…" + std::string(20, 'c'));
    EXPECT_EQ(ui::testing::text_after(tree, "Sessions root"), "/项目/" + std::string(16, 'x') + "…置/文件/" + std::string(15, 'y'));
    EXPECT_EQ(ui::testing::text_after(tree, "Daily memory"), "4 notes · /home/operato…/memory/daily");
    EXPECT_EQ(ui::testing::text_after(panel(chinese(app_of(s))), "日记忆"), "4 条记录 · /home/operato…/memory/daily");
    // The messages carry the full path although the row above shows it shortened; a cut path could
    // not be opened.
    EXPECT_EQ(press(tree, "Open daily memory"), DesktopMessage(OpenPath{"/home/operator/workspace/memory/daily"}));
    EXPECT_EQ(press(tree, "Open project"), DesktopMessage(OpenPath{longer}));
}

// Counts are printed in full on this panel: 12345 and 2000 get no K suffix.
TEST_F(RuntimeFiles, RuntimeRowsPrintPlainCounts) {
    DesktopSnapshot s = snapshot();
    // Nothing is set beyond the version, so these are the defaults: no providers, no agents, an
    // unknown network and a healthy heartbeat.
    const Element empty = panel(app_of(s));
    EXPECT_EQ(ui::testing::text_after(empty, "Auth coverage"), "0 / 0 providers ready");
    EXPECT_EQ(ui::testing::text_after(empty, "Active agents"), "0/0");
    EXPECT_TRUE(has_text(empty, "Version · v0.9.1"));
    EXPECT_TRUE(has_text(empty, "Network · Unknown"));
    EXPECT_TRUE(has_text(empty, "Heart · Healthy"));
    // The panel puts its own v in front without looking at the text, so a version that already
    // starts with v shows two.
    s.runtime.app_version = "v1.2";
    s.runtime.active_agent_count = 2;
    s.runtime.loaded_agent_count = 12345;
    s.runtime.auth_ready_provider_count = 3;
    s.runtime.total_provider_count = 4;
    s.runtime.desktop_processes = 1;
    s.runtime.bridge_processes = 0;
    s.runtime.rpc_processes = 2000;
    s.runtime.network_state = NetworkState::Offline;
    s.runtime.heartbeat = RuntimeHeartbeat::Blocked;
    const Element tree = panel(app_of(s));
    EXPECT_TRUE(has_text(tree, "Version · vv1.2"));
    EXPECT_EQ(ui::testing::text_after(tree, "Active agents"), "2/12345");
    EXPECT_EQ(ui::testing::text_after(tree, "Auth coverage"), "3 / 4 providers ready");
    EXPECT_EQ(ui::testing::text_after(tree, "Runtime processes"), "1 desktop · 0 bridge · 2000 rpc");
    const Element zh = panel(chinese(app_of(s)));
    EXPECT_TRUE(has_text(zh, "运行时文件"));
    EXPECT_TRUE(has_text(zh, "核心路径 + 准则"));
    EXPECT_TRUE(has_text(zh, "版本 · vv1.2"));
    EXPECT_TRUE(has_text(zh, "网络 · 离线"));
    EXPECT_TRUE(has_text(zh, "心跳 · 阻塞"));
    // In Chinese the row labels are translated, while the values for providers and processes keep
    // their English words.
    EXPECT_EQ(ui::testing::text_after(zh, "鉴权覆盖"), "3 / 4 providers ready");
    EXPECT_EQ(ui::testing::text_after(zh, "运行进程"), "1 desktop · 0 bridge · 2000 rpc");
}

}  // namespace runtime_files_test
