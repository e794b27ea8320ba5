/*
 * Ranks the discovered skills by trust and shows them as a capped list of cards under a row of
 * count chips. view_skill_board reads the skills from the snapshot, orders pointers to them and
 * builds cards for the leading ones, while count_skill_catalog goes over the complete list for the
 * chips. Trust and source labels come from the two public label functions, which the cards also
 * use. The snapshot is only read, so its own order of skills stays as it was.
 */
#include "desktop/views/skill_board.hpp"

#include <algorithm>
#include <vector>

#include <fmt/format.h>

#include "desktop/common/text.hpp"
#include "desktop/views/kit.hpp"
#include "desktop/views/state_kit.hpp"

namespace desktop::views {
namespace skill_board_view {

using M = DesktopMessage;

// Upper bound on the cards built, and also on how much of the list gets sorted.
constexpr std::size_t kMaxCards = 120;

// Risky first, then Review, then Trusted.
int trust_rank(SkillTrust trust) {
    switch (trust) {
        case SkillTrust::Risky: return 0;
        case SkillTrust::Review: return 1;
        case SkillTrust::Trusted: return 2;
    }
    return 2;
}

// Card with name, trust and source on top, the description below, then the model-call setting and
// the path cut to 78 characters. The flag is a negative one: true yields "No model calls".
Element skill_card(const DesktopApp& app, const DiscoveredSkill& skill) {
    const ui::Color secondary = ui::palette().text_secondary;
    const std::string callable = skill.disable_model_invocation ? app.localized("No model calls", "禁用模型调用")
                                                                : app.localized("Can call model", "可能调用模型");
    return ui::container<M>(
               ui::column<M>(ui::row<M>(kit_text(skill.name, 13, 1.3f, ui::palette().text_primary).width(ui::Fill),
                                        ui::horizontal_space(), pill_owned<M>(skill_trust_label(app, skill.trust)),
                                        pill_owned<M>(skill_source_label(app, skill.source)))
                                 .align_y(ui::Alignment::Center),
                             kit_text(skill.description, 11, 1.3f, secondary).width(ui::Fill),
                             ui::row<M>(kit_text(callable, 10, 1.3f, secondary), ui::horizontal_space(),
                                        kit_text(desktop::truncate_middle(skill.path, 78), 10, 1.3f, secondary))
                                 .align_y(ui::Alignment::Center))
                   .spacing(4)
                   .width(ui::Fill))
        .style(ui::StateCardStyle{0})
        .padding({10, 12})
        .width(ui::Fill);
}

}  // namespace skill_board_view

// Tallies the skills in one pass; each comparison adds 0 or 1.
SkillCatalogCounts count_skill_catalog(const std::vector<DiscoveredSkill>& skills) {
    SkillCatalogCounts c;
    for (const DiscoveredSkill& skill : skills) {
        c.trusted += skill.trust == SkillTrust::Trusted;
        c.review += skill.trust == SkillTrust::Review;
        c.risky += skill.trust == SkillTrust::Risky;
        // A source other than these four adds to none of the counters, so the four can sum to less
        // than the number of skills.
        c.project += skill.source == "project";
        c.user += skill.source == "user";
        c.bundle += skill.source == "bundle";
        c.path += skill.source == "path";
        // callable and contained are opposites of one flag, so together they equal the number of
        // skills.
        c.callable += !skill.disable_model_invocation;
        c.contained += skill.disable_model_invocation;
    }
    return c;
}

std::string skill_trust_label(const DesktopApp& app, SkillTrust trust) {
    switch (trust) {
        case SkillTrust::Trusted: return app.localized("Trusted", "可信");
        case SkillTrust::Review: return app.localized("Review", "待审查");
        case SkillTrust::Risky: return app.localized("Risky", "高风险");
    }
    // Reached only for a value outside the enumerators, which gives an empty label.
    return {};
}

// Maps the stored source word to display text. The match is exact, so a different spelling or
// letter case ends at "Unknown".
std::string skill_source_label(const DesktopApp& app, std::string_view source) {
    if (source == "user") return app.localized("Global", "全局");
    if (source == "project") return app.localized("Project", "项目");
    if (source == "bundle") return app.localized("Bundled", "内置");
    if (source == "path") return app.localized("Path", "路径");
    return "Unknown";
}

Element view_skill_board(const DesktopApp& app) {
    using namespace skill_board_view;
    const std::vector<DiscoveredSkill>& skills = app.snapshot->context.discovered_skills;
    if (skills.empty()) {
        return page_intro<M>(app.localized("Discovered skills", "已发现技能"),
                             app.localized("No skills are loaded yet. Add a skill path above or place skills in the default root.",
                                           "当前没有加载到技能。可以把技能放进默认根目录，或者在上方添加额外路径后保存。"));
    }
    // Sorting pointers avoids copying the skills and leaves the snapshot's list untouched. They
    // point into that list, so it must not change while the board is being built.
    std::vector<const DiscoveredSkill*> sorted;
    sorted.reserve(skills.size());
    for (const DiscoveredSkill& skill : skills) sorted.push_back(&skill);
    const std::size_t shown = std::min(kMaxCards, sorted.size());
    // Puts only the first shown entries in order. With 300 skills the leading 120 are sorted and
    // the rest stay in no particular order, which is fine because they are not drawn. Ranking
    // before the cut means Risky skills are the last to be dropped by it.
    std::partial_sort(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(shown), sorted.end(),
                      [](const DiscoveredSkill* a, const DiscoveredSkill* b) {
                          const int ra = trust_rank(a->trust), rb = trust_rank(b->trust);
                          // Trust decides first and the name breaks ties: a Risky "zeta" comes
                          // before a Review "alpha", and two Review skills go by name. Skills
                          // equal in both may come out in either order.
                          return ra != rb ? ra < rb : a->name < b->name;
                      });
    std::vector<Element> cards;
    cards.reserve(shown);
    for (std::size_t i = 0; i < shown; ++i) cards.push_back(skill_card(app, *sorted[i]));

    // Counted over the whole catalog, not the cards shown, so the chips include skills beyond the
    // cap.
    const SkillCatalogCounts c = count_skill_catalog(skills);
    // Any risky skill turns this chip into a warning; zero gives a success badge with a fixed
    // text. Both are wrapped in Element to give the conditional one type.
    Element risky = c.risky > 0 ? Element(warning_badge_owned<M>(filled(app, "{} risky", "{} 个高风险", c.risky)))
                                : Element(success_badge<M>(app.localized("0 risky", "0 个高风险")));
    Element chips =
        ui::row<M>(success_badge_owned<M>(filled(app, "{} trusted", "{} 个可信", c.trusted)),
                   pill_owned<M>(filled(app, "{} review", "{} 个待审", c.review)), std::move(risky),
                   pill_owned<M>(filled(app, "{} managed", "{} 个托管", c.project + c.user)),
                   pill_owned<M>(filled(app, "{} bundled", "{} 个内置", c.bundle)),
                   pill_owned<M>(filled(app, "{} path", "{} 个路径来源", c.path)),
                   pill_owned<M>(filled(app, "{} / {} visible", "显示 {} / {}", shown,
                                        skills.size())))
            .spacing(8);
    // The chips and the note stay above the scroll area, whose height is fixed at 620, so they
    // remain in place while the cards scroll.
    return section_card<M>(
        app.localized("Skill board", "技能看板"), app.localized("Trust / source / callable", "信任 / 来源 / 可调用"),
        ui::column<M>(std::move(chips),
                      kit_text(app.localized("Treat the skill catalog as an operator supply surface: trust, source, and "
                                             "callable behavior all need to stay legible before skills are allowed to "
                                             "compound across the fleet.",
                                             "把技能目录看作 operator 的供给面：信任、来源和可调用行为都必须足够清晰，"
                                             "然后技能才能在整支舰队中复利放大。"),
                               12, 1.25f, ui::palette().text_secondary),
                      ui::scrollable<M>(ui::column<M>(std::move(cards)).spacing(8)).height(ui::Fixed(620)))
            .spacing(12));
}

}  // namespace desktop::views
