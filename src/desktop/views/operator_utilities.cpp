// The "Quick access" card of the Settings tab and its sidebar: status pills, one-click setup
// bundles, corrective cards, operator files, the native tool belt and workspace actions.

#include <array>

#include <fmt/format.h>

#include "desktop/common/path_text.hpp"
#include "desktop/app/routes.hpp"
#include "desktop/common/text.hpp"
#include "desktop/views/bridge_labels.hpp"
#include "desktop/views/fields.hpp"
#include "desktop/views/pages.hpp"
#include "desktop/views/posture_texts.hpp"
#include "desktop/views/route_notice.hpp"
#include "desktop/views/skill_board.hpp"
#include "desktop/views/session_header.hpp"
#include "desktop/views/state_kit.hpp"

namespace desktop::views {
namespace operator_utilities_view {

using M = DesktopMessage;

// Holds views rather than strings so that the table can be constexpr; the texts must therefore be
// literals or otherwise outlive it. The id is shown as it is, while names and descriptions come in
// pairs for localized().
struct Tool {
    std::string_view id, name_en, name_zh, description_en, description_zh;
};

// The size is part of the type. A ninth entry without raising it fails to compile, while a removed
// entry would leave a blank Tool at the end, which tool_belt would draw as an empty card. The
// count is also written out in tool_belt's description, in both languages. The outer braces belong
// to std::array, the inner ones to the array inside it.
constexpr std::array<Tool, 8> kNativeTools{{
    {"read", "Inspect files", "读取文件", "Reads text files with line numbers and image-aware previews.",
     "按行读取文本文件，也支持带图片预览的读取。"},
    {"write", "Replace files", "写入文件", "Creates or overwrites files with explicit local writes.", "创建或覆盖文件，执行明确的本地写入。"},
    {"edit", "Targeted edit", "定点编辑", "Applies scoped string replacement inside an existing file.", "在已有文件里做受控的字符串替换。"},
    {"hashline_edit", "Line patch", "行级补丁", "Performs safer line-addressed edits for structured file changes.",
     "用按行定位的方式完成更安全的结构化文件修改。"},
    {"bash", "Shell execution", "Shell 执行", "Runs local commands with timeout and output capture.", "运行本地命令，带超时控制和输出捕获。"},
    {"grep", "Content search", "内容检索", "Searches text content with truncation and context controls.", "搜索文本内容，并带有截断与上下文控制。"},
    {"find", "File discovery", "文件发现", "Finds files by glob and path patterns inside the workspace.", "在工作区内按 glob 和路径模式发现文件。"},
    {"ls", "Directory scan", "目录扫描", "Lists directory contents with bounded traversal.", "在有边界的遍历限制下列出目录内容。"},
}};

// The agent runtime's source modules that the tool-belt buttons open.
constexpr std::array<std::string_view, 3> kRuntimeSources{"tools.ts", "bridge.ts", "rpc.ts"};

// Panel card: a title row with its chip, a body text and a row of buttons.
Element card(std::string title, Element chip, std::string body, std::vector<Element> buttons) {
    // The title fills the free width and so leaves the chip at the end of its row. All parameters
    // are taken by value and moved into the layout, so the strings and buttons are not copied
    // again.
    return ui::container<M>(ui::column<M>(ui::row<M>(kit_text(std::move(title), 12, 1.3f, primary_text_color()).width(ui::Fill),
                                                     std::move(chip))
                                              .spacing(8)
                                              .align_y(ui::Alignment::Center),
                                          kit_text(std::move(body), 11, 1.2f, muted_text_color()),
                                          ui::row<M>(std::move(buttons)).spacing(8))
                                .spacing(8))
        .style(ui::PanelStyle{})
        .padding({10, 12});
}

// Collects any number of buttons into a vector in argument order. The comma fold runs from left to
// right, and emplace_back builds each Element from the forwarded argument, so temporaries are
// moved; a braced vector initializer would copy them. With no arguments the result is empty.
template <class... B>
std::vector<Element> buttons(B&&... b) {
    std::vector<Element> out;
    (out.emplace_back(std::forward<B>(b)), ...);
    return out;
}

// Gives the bare word that the status pill needs. posture_card uses security_posture_label for the
// same level because it needs a finished element.
std::string level_name(const DesktopApp& app, posture::SecurityPostureLevel level) {
    switch (level) {
        case posture::SecurityPostureLevel::Hardened: return app.localized("Hardened", "加固");
        case posture::SecurityPostureLevel::Guarded: return app.localized("Guarded", "受控");
        case posture::SecurityPostureLevel::Exposed: return app.localized("Exposed", "暴露");
        case posture::SecurityPostureLevel::Critical: return app.localized("Critical", "严重");
    }
    // Only a value outside the four cases gets here, and the pill then has no text.
    return {};
}

// Offers the opposite of the saved state: Disable when the bridge is enabled, otherwise a loopback
// start. Label and action come from the same branch and cannot drift apart.
Element bridge_toggle(const DesktopApp& app) {
    // Reads the snapshot, so the label changes only when a snapshot with the new state is in
    // place, not on the press itself.
    if (app.snapshot->context.local_bridge.enabled) {
        return action_button<M>(app.localized("Disable bridge", "关闭 bridge"))
            .on_press(ApplyLocalBridgeQuickAction{LocalBridgeQuickAction::Disable});
    }
    return action_button<M>(app.localized("Expose bridge", "启用 bridge"))
        .on_press(ApplyLocalBridgeQuickAction{LocalBridgeQuickAction::EnableLoopback});
}

// Long names are cut in the middle to limits of 16, 20 and 18 so that four pills fit in a row; the
// start and end of a name remain readable. The security level needs no limit because its words
// come from the short list in level_name.
Element status_pills(const DesktopApp& app, const posture::SecurityPostureAssessment& assessment) {
    // There may be no effective route, so it is tested before provider and model are read. A
    // provider "a" with model "b" becomes "a / b" and is then shortened as one text, so the cut
    // can fall in either part.
    const auto route = effective_route(app);
    const std::string route_text =
        route ? fmt::format("{} / {}", route->provider, route->model) : app.localized("Not configured", "未配置");
    return ui::row<M>(stat_pill_owned<M>(app.localized("Profile", "角色"), desktop::truncate_middle(current_lane_label(app), 16)),
                      stat_pill_owned<M>(app.localized("Runtime", "运行时"), desktop::truncate_middle(route_text, 20)),
                      stat_pill_owned<M>(app.localized("Fallback", "回退"), desktop::truncate_middle(default_route_label(app), 18)),
                      stat_pill_owned<M>(app.localized("Security", "安全"), level_name(app, assessment.level)))
        .spacing(8);
}

// The first row applies whole presets; the second changes one area at a time: skills, gateway,
// security or the bridge. Nothing is applied while drawing, as each button only carries the
// message to send when pressed.
Element bundles(const DesktopApp& app) {
    // Keeps label and preset together on one line per button. It captures app by reference, which
    // is fine because it is called only while this function runs.
    const auto zero = [&](std::string_view en, std::string_view zh, ZeroConfigPreset preset) {
        return action_button<M>(app.localized(en, zh)).on_press(ApplyZeroConfigPreset{preset});
    };
    return labeled_field<M>(
        app.localized("Zero-config bundles", "零配置方案"),
        app.localized("Ship a usable operator posture with one click, then override only the few fields that truly matter.",
                      "一键落到可用的操作姿态，然后只改真正重要的少数字段。"),
        ui::column<M>(ui::row<M>(zero("Safe local", "安全本地", ZeroConfigPreset::SafeLocal),
                                 zero("Balanced operator", "平衡操作台", ZeroConfigPreset::BalancedOperator),
                                 zero("Research desk", "研究工作台", ZeroConfigPreset::ResearchDesk),
                                 zero("Remote bridge", "远程桥接", ZeroConfigPreset::RemoteBridge))
                          .spacing(8),
                      ui::row<M>(action_button<M>(app.localized("Hybrid skills", "混合技能目录"))
                                     .on_press(ApplySkillPreset{SkillCatalogPreset::HybridCatalog}),
                                 action_button<M>(app.localized("Shipped skills", "只用内置技能"))
                                     .on_press(ApplySkillPreset{SkillCatalogPreset::ShippedOnly}),
                                 action_button<M>(app.localized("Local gateway", "本机网关"))
                                     .on_press(ApplyGatewayPreset{GatewayPreset::LocalOnly}),
                                 action_button<M>(app.localized("Balanced security", "平衡安全"))
                                     .on_press(ApplySecurityPreset{SecurityPreset::Balanced}),
                                 bridge_toggle(app))
                          .spacing(8))
            .spacing(8));
}

// Lays out its own panel instead of calling card(), since it has an extra row for the primary
// driver between the text and the buttons. It is drawn only when corrective_cards finds a level
// other than Hardened.
Element posture_card(const DesktopApp& app, const posture::SecurityPostureAssessment& assessment) {
    std::vector<Element> actions;
    // Takes at most three of the suggested actions, in the order of the assessment, to keep the
    // row short. Five suggestions give the first three plus the Security button, so the row holds
    // four elements at most.
    for (std::size_t i = 0; i < assessment.actions.size() && i < 3; ++i) {
        actions.push_back(posture_action_label(app, assessment.actions[i]));
    }
    // Added after the loop, so the row has a way to the Security tab even when the assessment
    // suggests nothing.
    actions.push_back(action_button<M>(app.localized("Security", "安全")).on_press(SelectTab{Tab::Security}));
    // Headline, summary and detail row are all derived from the same primary_driver, so they
    // describe one cause. Other drivers are not mentioned on this card.
    return ui::container<M>(
               ui::column<M>(ui::row<M>(kit_text(risk_driver_headline(app, assessment.primary_driver), 12, 1.3f,
                                                 primary_text_color())
                                            .width(ui::Fill),
                                        security_posture_label(app, assessment.level))
                                 .spacing(8)
                                 .align_y(ui::Alignment::Center),
                             kit_text(posture_summary_text(app, assessment.level, assessment.primary_driver), 11, 1.2f,
                                      muted_text_color()),
                             key_value_row<M>(app.localized("Primary driver", "主驱动"),
                                              risk_driver_detail(app, assessment.primary_driver)),
                             ui::row<M>(std::move(actions)).spacing(8))
                   .spacing(8))
        .style(ui::PanelStyle{})
        .padding({10, 12});
}

// Runs four independent checks, for route, posture, skills and bridge, and each adds at most one
// card, so the result holds 0 to 4 in that fixed order. An empty result means that no check found
// anything, and click_to_correct relies on this to show its calm text.
std::vector<Element> corrective_cards(const DesktopApp& app, const posture::SecurityPostureAssessment& assessment) {
    const DesktopContext& context = app.snapshot->context;
    std::vector<Element> cards;
    const RouteNotice notice = route_validation_notice(app);
    // Every tone but Ready produces the card. Blocked gets its own badge word, and the remaining
    // tones share Attention.
    if (notice.tone != ReadinessState::Ready) {
        // The body is the notice's own text, so the card states the actual finding. Two buttons
        // replace the route through a preset, and the third opens the auth file for a manual
        // repair.
        cards.push_back(card(
            app.localized("Runtime route needs repair", "运行时路由需要修复"),
            warning_badge_owned<M>(notice.tone == ReadinessState::Blocked ? app.localized("Blocked", "阻塞")
                                                                          : app.localized("Attention", "关注")),
            notice.text,
            buttons(action_button<M>(app.localized("Balanced operator", "平衡操作台"))
                        .on_press(ApplyZeroConfigPreset{ZeroConfigPreset::BalancedOperator}),
                    action_button<M>(app.localized("Research desk", "研究工作台"))
                        .on_press(ApplyZeroConfigPreset{ZeroConfigPreset::ResearchDesk}),
                    action_button<M>(app.localized("Open auth", "打开凭据")).on_press(OpenPath{context.security.auth_path}))));
    }
    // Guarded counts as not yet Hardened, so this card shows for three of the four levels.
    if (assessment.level != posture::SecurityPostureLevel::Hardened) cards.push_back(posture_card(app, assessment));

    const SkillCatalogCounts skills = count_skill_catalog(context.discovered_skills);
    const std::size_t warnings = context.skill_diagnostics.size();
    // Skills that merely await review do not trigger the card: 5 trusted and 2 under review, with
    // no risky ones and no warnings, pass silently. An empty catalog does trigger it, even without
    // warnings.
    if (context.discovered_skills.empty() || skills.risky > 0 || warnings > 0) {
        // If neither risky skills nor warnings exist at this point, the catalog must be empty,
        // which is what the milder pill stands for. An empty catalog with 1 warning shows
        // Attention, as the warning takes precedence.
        Element chip = skills.risky > 0 || warnings > 0 ? Element(warning_badge_owned<M>(app.localized("Attention", "需处理")))
                                                 : Element(pill_owned<M>(app.localized("Thin catalog", "目录偏薄")));
        // The review count is listed here for context although it plays no part in the condition
        // above.
        cards.push_back(card(
            app.localized("Knowledge surface needs cleanup", "知识面需要整理"), std::move(chip),
            filled(app, "{} trusted · {} review · {} risky · {} warnings",
                   "{} 个可信 · {} 个待审 · {} 个高风险 · {} 条警告",
                   skills.trusted, skills.review, skills.risky, warnings),
            buttons(action_button<M>(app.localized("Shipped skills", "只用内置技能")).on_press(ApplySkillPreset{SkillCatalogPreset::ShippedOnly}),
                    action_button<M>(app.localized("Hybrid catalog", "混合目录")).on_press(ApplySkillPreset{SkillCatalogPreset::HybridCatalog}),
                    action_button<M>(app.localized("Open skills", "打开技能目录")).on_press(OpenPath{context.project_skills_root}))));
    }
    // Labelled optional, yet it counts as a corrective card like the others. A closed bridge alone
    // is therefore enough to make the heading report 1 active surface.
    if (!context.local_bridge.enabled) {
        // The install URL is built from the port in the snapshot and can be copied while the
        // bridge is still closed. Enabling sends the same loopback action as bridge_toggle, so
        // both buttons lead to the same state.
        cards.push_back(card(
            app.localized("Local bridge is still closed", "本机 bridge 尚未启用"), pill_owned<M>(app.localized("Optional", "可选")),
            app.localized("Turn this on when you want localhost RPC, skill installs, or later remote pairing without editing config by hand.",
                          "如果需要 localhost RPC、技能安装或后续远程配对，可以直接在这里开启，而不需要手改配置。"),
            buttons(action_button<M>(app.localized("Expose bridge", "启用 bridge"))
                        .on_press(ApplyLocalBridgeQuickAction{LocalBridgeQuickAction::EnableLoopback}),
                    action_button<M>(app.localized("Copy install URL", "复制安装地址"))
                        .on_press(CopyText{bridge_install_url(context.local_bridge.port)}))));
    }
    return cards;
}

// Wraps the corrective cards in a labelled field whose hint gives their number, and replaces an
// empty list with one calm panel so that the field is not left blank.
Element click_to_correct(const DesktopApp& app, const posture::SecurityPostureAssessment& assessment) {
    std::vector<Element> cards = corrective_cards(app, assessment);
    // Must be read before the placeholder is added. Taken afterwards, the hint would report 1
    // active surface when there is nothing to correct.
    const std::size_t shown = cards.size();
    if (cards.empty()) {
        // The placeholder goes into the same vector, so the layout below needs no separate path
        // for the empty case.
        cards.push_back(ui::container<M>(
                            kit_text(app.localized("The desktop is already in a low-friction posture. Use the one-click bundles "
                                                   "below only when you intentionally want to change route, safety, or bridge exposure.",
                                                   "当前桌面已经处于低摩擦姿态。只有在你明确想调整路由、安全或 bridge 暴露方式时，再使用下面的一键方案。"),
                                     11, 1.2f, muted_text_color()))
                            .style(ui::PanelStyle{})
                            .padding({10, 12}));
    }
    return labeled_field<M>(app.localized("Click-to-correct", "点击纠偏"),
                            filled(app, "{} corrective surfaces are active right now.", "当前有 {} 个纠偏面。",
                                   shown),
                            ui::column<M>(std::move(cards)).spacing(8));
}

// Shows one card per entry of kNativeTools, in table order, then a row of buttons for the runtime
// sources. The cards are information only; the buttons are the part that acts.
Element tool_belt(const DesktopApp& app) {
    std::vector<Element> tools;
    for (const Tool& tool : kNativeTools) {
        // The untranslated id comes first because it is the name the runtime uses for the tool:
        // the first card is titled "read · Inspect files" in English, and only the part after the
        // dot changes with the language.
        tools.push_back(
            ui::container<M>(
                ui::column<M>(ui::row<M>(kit_text(fmt::format("{} · {}", tool.id, app.localized(tool.name_en, tool.name_zh)), 12,
                                                  1.3f, primary_text_color())
                                             .width(ui::Fill),
                                         pill<M>(app.localized("Built-in", "内建")))
                                  .spacing(8)
                                  .align_y(ui::Alignment::Center),
                              kit_text(app.localized(tool.description_en, tool.description_zh), 11, 1.15f, muted_text_color()))
                    .spacing(6))
                .style(ui::PanelStyle{})
                .padding({10, 12}));
    }
    // The sources are looked up in the src folder of the current working directory, so the targets
    // move with the workspace. A cwd of "/w" gives "/w/src/tools.ts" for the first button on a
    // POSIX system. Whether the files exist is not tested.
    const std::filesystem::path sources = path_of_text(app.snapshot->context.cwd) / "src";
    std::vector<Element> opens;
    for (std::string_view file : kRuntimeSources) {
        // Both language versions are formatted before localized() picks one. The path goes back
        // through path_text because the message carries text, matching the path_of_text conversion
        // used to build it.
        opens.push_back(action_button<M>(app.localized(fmt::format("Open {}", file), fmt::format("打开 {}", file)))
                            .on_press(OpenPath{path_text(sources / path_of_text(file))}));
    }
    // The number of tools is spelled out in both texts and does not follow the table, so the two
    // must be changed together.
    return labeled_field<M>(
        app.localized("Native tool belt", "原生工具带"),
        app.localized("These eight built-in tools belong to the agent runtime itself, apart from skills and extension-managed commands.",
                      "这 8 个内建工具直接归 agent 运行时所有，独立于技能和扩展管理的命令。"),
        ui::column<M>(ui::column<M>(std::move(tools)).spacing(8), ui::row<M>(std::move(opens)).spacing(10)).spacing(10));
}

}  // namespace operator_utilities_view

// Assembles the card from top to bottom: state first, then one-click changes, corrections, and
// finally plain links to files and tools. The ViewContext parameter is unnamed because nothing
// here reads it. A snapshot must be loaded, since it is dereferenced without a test.
Element view_operator_utilities(const DesktopApp& app, const ViewContext&) {
    using namespace operator_utilities_view;
    const DesktopContext& context = app.snapshot->context;
    // Assessed once and handed to both the status pills and the corrective cards, so the level in
    // the pill and the presence of the posture card agree within a draw. A second call would
    // repeat the work and could separate the two.
    const posture::SecurityPostureAssessment assessment = assess_saved_posture(app);
    // The two link rows pass std::nullopt where the other fields give a hint, as their button
    // labels need no explanation. The RPC address is built from the saved port whether or not the
    // bridge is enabled, so the copy button is offered in both states.
    return section_card<M>(
        app.localized("Quick access", "快捷入口"), app.localized("Pinned shortcuts", "常用快捷入口"),
        ui::column<M>(
            status_pills(app, assessment), bundles(app), click_to_correct(app, assessment),
            labeled_field<M>(app.localized("Operator files", "运维文件"), std::nullopt,
                             ui::row<M>(action_button<M>(app.localized("Open auth", "打开凭据")).on_press(OpenPath{context.security.auth_path}),
                                        action_button<M>(app.localized("Open permissions", "打开权限"))
                                            .on_press(OpenPath{context.security.permissions_path}),
                                        action_button<M>(app.localized("Open diagnostics", "打开诊断"))
                                            .on_press(OpenPath{context.security.diagnostics_path}))
                                 .spacing(10)),
            tool_belt(app),
            labeled_field<M>(app.localized("Workspace actions", "工作区动作"), std::nullopt,
                             ui::row<M>(action_button<M>(app.localized("Open project settings", "打开项目设置"))
                                            .on_press(OpenPath{context.project_settings_path}),
                                        action_button<M>(app.localized("Open sessions root", "打开会话根目录"))
                                            .on_press(OpenPath{context.sessions_dir}),
                                        action_button<M>(app.localized("Copy bridge RPC", "复制 bridge RPC"))
                                            .on_press(CopyText{bridge_rpc_url(context.local_bridge.port)}),
                                        refresh_button(app))
                                 .spacing(10)))
            .spacing(10));
}

}  // namespace desktop::views
