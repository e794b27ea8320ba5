// The Skills tab: the skill board beside the learning-control, catalogue-governance and
// catalogue-setup cards.

#include "desktop/views/skills_tab.hpp"

#include <fmt/format.h>

#include "desktop/app/workbench_system.hpp"
#include "desktop/common/text.hpp"
#include "desktop/views/automation_sections_library.hpp"
#include "desktop/views/kit.hpp"
#include "desktop/views/pages.hpp"
#include "desktop/views/skill_board.hpp"
#include "desktop/views/state_kit.hpp"

namespace desktop::views {
namespace skills_tab_view {

using M = DesktopMessage;

// Extends the catalogue counts with the learning-loop totals, so one value carries every number
// that both cards show.
struct LearningCounts : SkillCatalogCounts {
    // The zero defaults matter: without a workbench system, memory and automations are never added
    // to and are shown as 0.
    std::size_t memory = 0, verified = 0, skills = 0, automations = 0, diagnostics = 0;
};

// Gathers the numbers from three places: the discovered skills in the context, the selected
// workbench system, and the artifacts of the control snapshot. It runs through all these lists, so
// the tab calls it once and passes the result on.
LearningCounts learning_counts(const DesktopApp& app) {
    const DesktopContext& context = app.snapshot->context;
    LearningCounts c;
    // Assigns only the base part of c, which leaves the learning totals declared in the derived
    // struct untouched.
    static_cast<SkillCatalogCounts&>(c) = count_skill_catalog(context.discovered_skills);
    // A null result means there is no system to count from; the two totals below then keep their
    // zeros.
    if (const ControlWorkbenchSystem* system = select_workbench_system(app)) {
        // Adds up entries rather than partitions: two partitions holding 3 and 4 entries give 7.
        for (const WorkbenchMemoryPartition& partition : system->memory_partitions) c.memory += partition.entries.size();
        // The flag is added as 0 or 1, so disabled automations don't count.
        for (const workspace::Automation& automation : system->automations) c.automations += automation.enabled;
    }
    // Runs over all artifacts in the control snapshot, not just those of the system selected
    // above, so the verified total and the memory total can have different scopes.
    for (const ControlArtifact& artifact : app.snapshot->control.artifacts) {
        c.verified += artifact.state == ControlArtifactState::Verified;
    }
    c.skills = context.discovered_skills.size();
    c.diagnostics = context.skill_diagnostics.size();
    return c;
}

// The name of the shown system, or a generic workspace label when shown_system returns null.
std::string current_system_label(const DesktopApp& app) {
    if (const SystemSummary* system = shown_system(app)) return system->name;
    return app.localized("Current workspace", "当前工作区");
}

// Picks one piece of advice. The checks run from most to least urgent and the first match returns,
// so reordering them changes what the user is told: with 1 risky skill and 2 loader warnings only
// the risky skill is mentioned.
std::string intervention(const DesktopApp& app, const LearningCounts& c) {
    const auto fill = [&](std::string_view en, std::string_view zh, std::size_t n) {
        return filled(app, en, zh, n);
    };
    if (c.risky > 0) {
        return fill("{} risky skills should be reviewed before they are allowed to compound into automation.",
                    "{} 个高风险技能应在进入自动化闭环前完成复核。", c.risky);
    }
    if (c.diagnostics > 0) {
        return fill("{} loader warnings are reducing trust in the learning surface.", "{} 条加载警告正在降低学习面的可信度。",
                    c.diagnostics);
    }
    // Strictly greater, so equal totals fall through. With 4 verified, 4 skills and 1 automation
    // this check fails and the next one advises promotion into automation.
    if (c.verified > c.skills) {
        return app.localized("Verified evidence is accumulating faster than reusable skills. Distill more of it into the catalog.",
                             "已验证证据的增长速度快于可复用技能，应该把更多证据提炼进目录。");
    }
    if (c.skills > c.automations) {
        return app.localized("The catalog is ahead of automation. Promote the strongest skills into repeatable workflows next.",
                             "当前目录建设快于自动化沉淀，下一步应把最强的技能提升为可复用工作流。");
    }
    // Reached only with no risky skills, no loader warnings, and verified <= skills <=
    // automations. An entirely empty workspace, with every total at 0, also ends here.
    return app.localized("The learning loop is reasonably balanced across memory, evidence, skills, and automation.",
                         "当前记忆、证据、技能和自动化之间的学习闭环相对平衡。");
}

// Used by both cards, so their trust tiles show the same wording and numbers. The argument order
// must match the places in both templates.
std::string trust_posture(const DesktopApp& app, const LearningCounts& c) {
    return filled(app, "{} trusted · {} review · {} risky", "{} 个可信 · {} 个待审 · {} 个高风险",
                  c.trusted, c.review, c.risky);
}

// Builds the upper card from the ready-made counts; the context is read only for folder paths.
// Rows and badges are prepared first and then moved into the card in display order.
Element learning_control(const DesktopApp& app, const LearningCounts& c) {
    const DesktopContext& context = app.snapshot->context;
    // Skills awaiting review don't turn the badge amber by themselves, but they do count once it
    // is amber. With 5 trusted and 3 in review it reads "5 trusted"; with 1 risky, 2 warnings and
    // 3 in review it reads "6 review items".
    Element trust = c.risky == 0 && c.diagnostics == 0
                        ? Element(success_badge_owned<M>(filled(app, "{} trusted", "{} 个可信", c.trusted)))
                        : Element(warning_badge_owned<M>(filled(app, "{} review items", "{} 项待处理",
                                                                c.risky + c.diagnostics + c.review)));
    // equal_row takes its cells as a vector, so the cells of each row are collected first and
    // moved in below.
    std::vector<Element> loop;
    loop.push_back(metric_tile<M>(app.localized("Learning loop", "学习闭环"),
                                  filled(app, "{} memory -> {} verified -> {} skills -> {} automations",
                                         "{} 条记忆 -> {} 条已验证 -> {} 个技能 -> {} 个自动化",
                                         c.memory, c.verified, c.skills, c.automations)));
    loop.push_back(metric_tile<M>(app.localized("Trust posture", "信任姿态"), trust_posture(app, c)));
    std::vector<Element> system;
    system.push_back(key_value_row<M>(app.localized("Current system", "当前系统"), current_system_label(app)));
    // Path-sourced skills are not part of this tile; the Source mix tile of the governance card
    // lists them as a fourth number.
    system.push_back(metric_tile<M>(app.localized("Catalog mix", "目录结构"),
                                    filled(app, "{} project · {} shared · {} bundled",
                                           "{} 个项目 · {} 个共享 · {} 个内置",
                                           c.project, c.user, c.bundle)));
    std::vector<Element> roots;
    // The shortening to 44 affects only the displayed text. The buttons below are given the full
    // paths.
    roots.push_back(key_value_row<M>(app.localized("Shared catalog", "共享目录"), desktop::truncate_middle(context.global_skills_root, 44)));
    roots.push_back(key_value_row<M>(app.localized("Artifact library", "证据库"), desktop::truncate_middle(context.artifact_library_path, 44)));
    // Four of the buttons open a folder; the last one stays inside the application and switches to
    // the Automations tab.
    Element buttons =
        ui::row<M>(action_button<M>(app.localized("Project skills", "项目技能")).on_press(OpenPath{context.project_skills_root}),
                   action_button<M>(app.localized("Shared skills", "共享技能")).on_press(OpenPath{context.global_skills_root}),
                   action_button<M>(app.localized("Artifacts", "证据")).on_press(OpenPath{context.artifact_library_path}),
                   action_button<M>("Vault").on_press(OpenPath{context.vault_root_path}),
                   action_button<M>(app.localized("Control workbench", "控制台工作台")).on_press(SelectTab{Tab::Automations}))
            .spacing(10);
    return section_card<M>(
        app.localized("Learning control", "学习控制"),
        app.localized("Memory / evidence / catalog / automation", "记忆 / 证据 / 目录 / 自动化"),
        ui::column<M>(ui::row<M>(pill_owned<M>(filled(app, "{} memory", "{} 条记忆", c.memory)),
                                 pill_owned<M>(filled(app, "{} verified", "{} 条已验证", c.verified)),
                                 pill_owned<M>(filled(app, "{} skills", "{} 个技能", c.skills)),
                                 pill_owned<M>(filled(app, "{} automations", "{} 个自动化", c.automations)), std::move(trust))
                          .spacing(8),
                      kit_text(app.localized("This is the compounding surface for the product brain: retain signal, verify it, "
                                             "convert it into reusable skills, then promote only the strongest patterns into automation.",
                                             "这里是产品大脑的复利面：先保留信号，再完成验证，把它转化成可复用技能，"
                                             "最后只把最强的模式晋升进自动化。"),
                               12, 1.25f, muted_text_color()),
                      equal_row<M>(std::move(loop), 10), equal_row<M>(std::move(system), 10), equal_row<M>(std::move(roots), 10),
                      key_value_row<M>(app.localized("Intervention", "干预建议"), intervention(app, c)), std::move(buttons))
            .spacing(12));
}

// Mixes two moments in time: the command state comes from the drafts, while counts, roots and
// warnings come from the snapshot.
Element catalog_governance(const DesktopApp& app, const LearningCounts& c) {
    const DesktopContext& context = app.snapshot->context;
    // Read from the draft so that this card agrees with the badge and checkbox of the setup card
    // while a toggle is still unsaved.
    const bool commands = app.drafts.skill_commands_enabled;
    Element risky = c.risky > 0 ? Element(warning_badge_owned<M>(filled(app, "{} risky", "{} 个高风险", c.risky)))
                                : Element(success_badge<M>(app.localized("0 risky", "0 个高风险")));
    // The Diagnostics row shows only the first loader warning, and front() is reached only after
    // the empty check. The total number of warnings isn't shown here; it enters the trust badge
    // and the advice of the learning card.
    return section_card<M>(
        app.localized("Catalog governance", "目录治理"), app.localized("Trust / sources / diagnostics", "信任 / 来源 / 诊断"),
        ui::column<M>(
            ui::row<M>(commands ? Element(success_badge<M>(app.localized("Commands enabled", "命令已启用")))
                                : Element(warning_badge<M>(app.localized("Commands disabled", "命令已关闭"))),
                       pill_owned<M>(filled(app, "{} callable", "{} 个可调用", c.callable)),
                       pill_owned<M>(filled(app, "{} contained", "{} 个受限", c.contained)), std::move(risky))
                .spacing(8),
            metric_tile<M>(app.localized("Skill commands", "技能命令"),
                           commands ? app.localized("Enabled", "已启用") : app.localized("Disabled", "已关闭")),
            key_value_row<M>(app.localized("Loaded skills", "已加载技能"), fmt::format("{}", c.skills)),
            metric_tile<M>(app.localized("Trust posture", "信任姿态"), trust_posture(app, c)),
            metric_tile<M>(app.localized("Source mix", "来源结构"),
                           filled(app, "{} project · {} shared · {} bundled · {} path",
                                  "{} 个项目 · {} 个共享 · {} 个内置 · {} 个路径来源",
                                  c.project, c.user, c.bundle, c.path)),
            metric_tile<M>(app.localized("Model exposure", "模型暴露"),
                           filled(app, "{} can call model · {} no model calls",
                                  "{} 个可调模型 · {} 个禁用模型调用",
                                  c.callable, c.contained)),
            key_value_row<M>(app.localized("Workspace root", "项目根目录"), desktop::truncate_middle(context.project_skills_root, 42)),
            key_value_row<M>(app.localized("Shared root", "共享根目录"), desktop::truncate_middle(context.global_skills_root, 42)),
            metric_tile<M>(app.localized("Precedence", "优先级"),
                           app.localized("Workspace -> shared -> bundled", "项目目录 -> 共享目录 -> 内置目录")),
            key_value_row<M>(app.localized("Diagnostics", "诊断"),
                             context.skill_diagnostics.empty()
                                 ? app.localized("No skill loader warnings detected", "未检测到技能加载警告")
                                 : context.skill_diagnostics.front()))
            .spacing(12));
}

}  // namespace skills_tab_view

// Lays out the whole tab. The ViewContext parameter is unnamed because nothing here needs it, but
// the signature has to fit the call in the tab router.
Element view_skills_tab(const DesktopApp& app, const ViewContext&) {
    using namespace skills_tab_view;
    // Computed once and shared by both cards, so their figures can't disagree within one build of
    // the view.
    const LearningCounts counts = learning_counts(app);
    // Cards and board split the free width 6 to 5. In a row 1112 wide, the gap of 12 leaves 1100,
    // giving 600 to the cards and 500 to the board.
    Element cards =
        ui::column<M>(learning_control(app, counts), catalog_governance(app, counts), view_skill_catalog_setup(app))
            .spacing(12)
            .width(ui::FillPortion(6));
    return ui::row<M>(ui::container<M>(view_skill_board(app)).width(ui::FillPortion(5)), std::move(cards)).spacing(12);
}

}  // namespace desktop::views
