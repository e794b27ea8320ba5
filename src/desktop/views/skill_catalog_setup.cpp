// The "Catalog setup" card of the Skills tab: catalogue presets, command discovery, the skill
// roots and the folders behind them.

#include <fmt/format.h>

#include "desktop/settings/list_entries.hpp"
#include "desktop/views/fields.hpp"
#include "desktop/views/skills_tab.hpp"
#include "desktop/views/state_kit.hpp"

namespace desktop::views {
namespace skill_catalog_view {

using M = DesktopMessage;

// Turns a root list into a counted label: the raw text is split into entries and only their number
// reaches filled, so both templates need exactly one "{}" place. With "a;b" the split is expected
// to give two entries, which reads as "2 global paths".
std::string path_count(const DesktopApp& app, std::string_view english, std::string_view chinese,
                       const std::string& roots) {
    return filled(app, english, chinese, settings::split_list_entries(roots).size());
}

// Shared builder that keeps both root fields looking alike. The caller supplies the draft text to
// show and the callback that wraps each edit in a message, so the field itself stores nothing.
Element roots_input(std::string placeholder, const std::string& value, ui::Callback<M, std::string> edit) {
    return ui::text_input<M>(std::move(placeholder), value)
        .on_input(std::move(edit))
        .padding(12)
        .line_height(1.3f)
        .style(ui::InputStyle{0});
}

}  // namespace skill_catalog_view

// Builds the card from two sources: the editable values come from app.drafts, the folders to open
// from the snapshot's context. Nothing is changed here, since app is const; each control only
// carries a message for the application to handle. app.snapshot is dereferenced at once and must
// be set.
Element view_skill_catalog_setup(const DesktopApp& app) {
    using namespace skill_catalog_view;
    const DesktopContext& context = app.snapshot->context;
    // Badge, counts, fields and checkbox all read the drafts, so they follow what the user has
    // typed or toggled even before Save catalog is pressed.
    const DesktopDrafts& d = app.drafts;

    // Both arms are wrapped in Element to give the conditional a single type. The two pills count
    // draft entries, so adding a root in the field below changes the number here on the next build
    // of the view.
    Element status =
        ui::row<M>(d.skill_commands_enabled
                       ? Element(success_badge<M>(app.localized("Commands enabled", "命令发现已启用")))
                       : Element(warning_badge<M>(app.localized("Commands disabled", "命令发现已关闭"))),
                   pill_owned<M>(path_count(app, "{} global paths", "{} 个全局路径", d.global_skill_paths)),
                   pill_owned<M>(path_count(app, "{} project paths", "{} 个项目路径", d.project_skill_paths)))
            .spacing(8);
    // The four buttons send the same message type and differ only in the preset value, so what a
    // preset means is decided where ApplySkillPreset is handled, not in this view.
    Element presets =
        ui::row<M>(action_button<M>(app.localized("Shipped only", "仅内置")).on_press(ApplySkillPreset{SkillCatalogPreset::ShippedOnly}),
                   action_button<M>(app.localized("Global catalog", "全局目录")).on_press(ApplySkillPreset{SkillCatalogPreset::GlobalCatalog}),
                   action_button<M>(app.localized("Project catalog", "项目目录")).on_press(ApplySkillPreset{SkillCatalogPreset::ProjectCatalog}),
                   action_button<M>(app.localized("Hybrid auto", "双目录自动")).on_press(ApplySkillPreset{SkillCatalogPreset::HybridCatalog}))
            .spacing(8);
    // Each field pairs a draft string with its own update message. Swapping the two on_text types
    // would make typing in one field rewrite the other's draft.
    Element roots =
        ui::column<M>(labeled_input_field<M>(app.localized("Global roots", "全局根路径"),
                                             app.localized("Shared across desktop workspaces.", "供桌面各个工作区共享使用。"),
                                             roots_input(app.localized("Global skill roots (; separated)", "全局技能根路径（使用 ; 分隔）"),
                                                         d.global_skill_paths, on_text<UpdateGlobalSkillPaths>())),
                      labeled_input_field<M>(app.localized("Project roots", "项目根路径"),
                                             app.localized("Project-local catalogs override shared and bundled entries.",
                                                           "项目本地目录会覆盖共享目录和内置目录。"),
                                             roots_input(app.localized("Project skill roots (; separated)", "项目技能根路径（使用 ; 分隔）"),
                                                         d.project_skill_paths, on_text<UpdateProjectSkillPaths>())))
            .spacing(10);
    // Stays empty when there is no bundled root, because front() on an empty vector is undefined.
    // With several roots only the first one is offered for opening.
    std::optional<M> open_bundled;
    if (!context.bundled_skill_catalog_roots.empty()) open_bundled = OpenPath{context.bundled_skill_catalog_roots.front()};
    // The paths opened here come from the snapshot, not from the root fields, so an edit in those
    // fields doesn't change where these buttons lead. SaveSkillSettings is built without values;
    // the edited text isn't part of the message. The bundled button takes the optional message, as
    // it is the one target checked for absence.
    Element actions =
        ui::row<M>(primary_button<M>(app.localized("Save catalog", "保存目录")).on_press(SaveSkillSettings{}),
                   action_button<M>(app.localized("Open shared root", "打开共享根目录")).on_press(OpenPath{context.global_skills_root}),
                   action_button<M>(app.localized("Open project root", "打开项目根目录")).on_press(OpenPath{context.project_skills_root}),
                   action_button<M>(app.localized("Open bundled root", "打开内置根目录")).on_press_maybe(std::move(open_bundled)),
                   action_button<M>(app.localized("Open global settings", "打开全局设置")).on_press(OpenPath{context.global_settings_path}))
            .spacing(10);

    // The parts built above are moved in, so each of them may be placed only once and must not be
    // read afterwards.
    return section_card<M>(
        app.localized("Catalog setup", "目录设置"), app.localized("Presets / roots / commands", "预设 / 根路径 / 命令"),
        ui::column<M>(
            std::move(status),
            labeled_field<M>(app.localized("Catalog presets", "目录预设"),
                             app.localized("Choose how much of the skill surface should come from bundled, shared, or project-local catalogs.",
                                           "决定技能面应该更多来自内置目录、共享目录，还是项目本地目录。"),
                             std::move(presets)),
            labeled_field<M>(app.localized("Command discovery", "命令发现"),
                             app.localized("When enabled, the desktop exposes installed skills as callable command surfaces.",
                                           "启用后，桌面会把已安装技能暴露成可调用的命令面。"),
                             ui::checkbox<M>(app.localized("Enable skill command discovery", "启用技能命令发现"),
                                             d.skill_commands_enabled)
                                 .on_toggle(on_flag<ToggleSkillCommands>())),
            labeled_field<M>(app.localized("Catalog roots", "目录根路径"),
                             app.localized("Use ';' or ',' to separate extra roots. Keep the catalog surface intentional and reviewable.",
                                           "使用 ';' 或 ',' 分隔额外目录，让技能目录保持有意图、可审查。"),
                             std::move(roots)),
            labeled_field<M>(app.localized("Catalog actions", "目录动作"),
                             app.localized("Save the catalog shape first, then inspect the actual roots if the learning surface still looks wrong.",
                                           "先保存目录结构，再在学习面仍不对时去检查实际的根路径。"),
                             std::move(actions)))
            .spacing(12));
}

}  // namespace desktop::views
