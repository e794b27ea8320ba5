/*
 * Checks the skill board, the skills tab around it and the catalog setup card, using skills made
 * by a small factory. Most tests fill a snapshot, turn it into an app with app_of and look for
 * texts in the rendered tree; drafts, language and the selected system are set on the app
 * afterwards and must be set again whenever it is rebuilt. The expected texts pin down sorting,
 * counting, fallback choices and limits, and presses confirm which message a button sends.
 */
#include <gtest/gtest.h>

#include <string>

#include <fmt/format.h>

#include "app_fixture.hpp"
#include "desktop/common/text.hpp"
#include "desktop/views/pages.hpp"
#include "desktop/views/skill_board.hpp"
#include "desktop/views/skills_tab.hpp"
#include "ui/style/palette.hpp"
#include "ui/testing.hpp"

namespace skills_tab_test {

using desktop::DesktopApp;
using desktop::DesktopMessage;
using desktop::DesktopSnapshot;
using desktop::DiscoveredSkill;
using desktop::SkillTrust;
using desktop::views::Element;
using ui::testing::find_button;
using ui::testing::has_text;
using ui::testing::press;

DiscoveredSkill skill(std::string name, SkillTrust trust, std::string source = "project", bool contained = false) {
    DiscoveredSkill s;
    s.name = std::move(name);
    s.trust = trust;
    s.source = std::move(source);
    // The path is built from the member, because the parameter was moved from above and its
    // content can no longer be relied on.
    s.path = "/skills/" + s.name + "/SKILL.md";
    s.disable_model_invocation = contained;
    return s;
}

Element tab(const DesktopApp& app) { return desktop::views::view_skills_tab(app, desktop::views::ViewContext{}); }

std::vector<std::string> card_names(const Element& board) {
    std::vector<std::string> names;
    for (const auto* text : ui::testing::all_of<ui::Text>(board)) {
        // Card names are told apart by their font size alone. Another text of size 13 on the board
        // would be taken for a name, and a new size for the names would leave the list empty.
        if (text->props.size == 13.0f) names.push_back(text->props.content);
    }
    return names;
}

// With no skills the intro stays, but zero counts and the board heading are left out.
TEST(SkillBoard, EmptyCatalogShowsOnlyTheIntro) {
    const Element board = desktop::views::view_skill_board(test_support::app_of(DesktopSnapshot{}));
    EXPECT_TRUE(has_text(board, "Discovered skills"));
    EXPECT_FALSE(has_text(board, "0 trusted"));
    EXPECT_FALSE(has_text(board, "Skill board"));
}

TEST(SkillBoard, RiskyFirstThenByteOrderAndCountsCoverEverySkill) {
    DesktopSnapshot s;
    s.context.discovered_skills = {skill("alpha", SkillTrust::Trusted, "user"), skill("zeta", SkillTrust::Review, "bundle"),
                                   skill("apple", SkillTrust::Risky, "path"), skill("Zulu", SkillTrust::Trusted, "User"),
                                   skill("ab", SkillTrust::Trusted, "global")};
    DesktopApp app = test_support::app_of(s);
    Element board = desktop::views::view_skill_board(app);
    // Trust comes first, in the order risky, review, trusted. Within the trusted group names
    // compare byte by byte, so "Zulu" precedes "ab" because capitals sort before small letters,
    // and "ab" precedes "alpha" because b comes before l.
    EXPECT_EQ(card_names(board), (std::vector<std::string>{"apple", "zeta", "Zulu", "ab", "alpha"}));
    // The three trusted skills have the sources "user", "User" and "global", yet just one skill
    // counts as managed, so the exact spelling of a source decides its group.
    for (std::string_view chip : {"3 trusted", "1 review", "1 risky", "1 managed", "1 bundled", "1 path", "5 / 5 visible"}) {
        EXPECT_TRUE(has_text(board, chip)) << chip;
    }
    app.drafts.language_draft = "zh";
    board = desktop::views::view_skill_board(app);
    EXPECT_TRUE(has_text(board, "Unknown"));
    EXPECT_TRUE(has_text(board, "全局"));
    EXPECT_TRUE(has_text(board, "显示 5 / 5"));
}

TEST(SkillBoard, AtMost120CardsAndAGreenZeroRiskyChip) {
    DesktopSnapshot s;
    // Padding the numbers to three digits makes byte order equal to numeric order, so the 120
    // cards drawn are s000 to s119. The trust and managed chips still count all 150.
    for (int i = 0; i < 150; ++i) s.context.discovered_skills.push_back(skill(fmt::format("s{:03}", i), SkillTrust::Trusted));
    // The long path goes to s000 because it sorts first and is sure to be drawn. Its 101
    // characters exceed the limit of 78, so the shortened form must appear.
    s.context.discovered_skills[0].path = "/" + std::string(100, 'p');
    const Element board = desktop::views::view_skill_board(test_support::app_of(s));
    EXPECT_EQ(card_names(board).size(), 120u);
    EXPECT_TRUE(has_text(board, "120 / 150 visible"));
    EXPECT_TRUE(has_text(board, "150 trusted"));
    EXPECT_TRUE(has_text(board, "150 managed"));
    EXPECT_TRUE(has_text(board, desktop::truncate_middle("/" + std::string(100, 'p'), 78)));
    const auto* zero = ui::testing::find_text(board, "0 risky");
    ASSERT_NE(zero, nullptr);
    // A count of zero risky skills is good news, so the chip takes the success colour.
    EXPECT_EQ(zero->props.color, ui::palette().success_text);
}

TEST(SkillsTab, InterventionAndTrustBadgeFollowTheFirstMatchingRule) {
    struct Case {
        int risky, review, diagnostics, verified, skills_trusted, automations_enabled, automations_disabled;
        std::string intervention, badge;
    };
    // Risky skills come before loader warnings, as the second row shows with both present. Its
    // badge of 3 adds 1 risky skill and 2 warnings, whereas a single skill under review leaves the
    // badge at "0 trusted". The comparisons are strict: 2 verified, 2 trusted and 2 enabled is
    // balanced, and 3 verified against 2 trusted is not. In the last row 5 skills exceed 4 enabled
    // automations; counting the 3 disabled ones would hide that.
    const Case cases[] = {
        {0, 0, 0, 0, 0, 0, 0, "The learning loop is reasonably balanced across memory, evidence, skills, and automation.", "0 trusted"},
        {1, 0, 2, 0, 0, 0, 0, "1 risky skills should be reviewed before they are allowed to compound into automation.", "3 review items"},
        {0, 0, 2, 0, 1, 0, 0, "2 loader warnings are reducing trust in the learning surface.", "2 review items"},
        {0, 1, 0, 0, 0, 0, 0, "The catalog is ahead of automation. Promote the strongest skills into repeatable workflows next.", "0 trusted"},
        {0, 0, 0, 2, 2, 2, 0, "The learning loop is reasonably balanced across memory, evidence, skills, and automation.", "2 trusted"},
        {0, 0, 0, 3, 2, 2, 0, "Verified evidence is accumulating faster than reusable skills. Distill more of it into the catalog.", "2 trusted"},
        {0, 0, 0, 0, 5, 4, 3, "The catalog is ahead of automation. Promote the strongest skills into repeatable workflows next.", "5 trusted"},
    };
    for (const Case& c : cases) {
        DesktopSnapshot s;
        auto add = [&](int n, SkillTrust trust) {
            // The current list size goes into the name, so names stay unique across the three
            // calls to add.
            for (int i = 0; i < n; ++i) s.context.discovered_skills.push_back(skill(fmt::format("k{}", s.context.discovered_skills.size()), trust));
        };
        add(c.risky, SkillTrust::Risky);
        add(c.review, SkillTrust::Review);
        add(c.skills_trusted, SkillTrust::Trusted);
        s.context.skill_diagnostics.assign(static_cast<std::size_t>(c.diagnostics), "warning");
        s.control.artifacts.resize(static_cast<std::size_t>(c.verified));
        // This extra artifact must not count as verified. In the fifth row it would make 3 against
        // 2 trusted skills and change the message, while the default-constructed ones above do
        // count.
        s.control.artifacts.emplace_back().state = desktop::ControlArtifactState::Pending;
        s.context.systems.emplace_back().id = "sys";
        desktop::ControlWorkbenchSystem& system = s.workbench.systems.emplace_back();
        // The id has to match the system added to the context, or the automations below would not
        // be found.
        system.system_id = "sys";
        for (int i = 0; i < c.automations_enabled + c.automations_disabled; ++i) {
            system.automations.emplace_back().enabled = i < c.automations_enabled;
        }
        const Element tree = tab(test_support::app_of(s));
        EXPECT_TRUE(has_text(tree, c.intervention)) << c.intervention;
        EXPECT_TRUE(has_text(tree, c.badge)) << c.badge;
        // The chip counts enabled automations alone, so the last row reads 4 and not 7.
        EXPECT_TRUE(has_text(tree, fmt::format("{} automations", c.automations_enabled)));
    }
}

TEST(SkillsTab, SystemLabelPathsSourcesAndCommandsDraft) {
    DesktopSnapshot s;
    s.context.systems.resize(2);
    s.context.systems[0].id = "a";
    s.context.systems[0].name = "Alpha";
    s.context.systems[1].id = "b";
    s.context.systems[1].name = "Beta";
    // Sixty characters are too long for both places that print this root, and they shorten it to
    // different lengths, 44 and 42.
    s.context.global_skills_root = "/" + std::string(59, 'g');
    s.context.vault_root_path = "/vault";
    // The source "user" counts as shared. "other" belongs to none of the listed groups, so the
    // source lines add up to 1, but the skill is still included in the model call line, where its
    // flag puts it on the side without calls.
    s.context.discovered_skills = {skill("u", SkillTrust::Trusted, "user"), skill("o", SkillTrust::Trusted, "other", true)};
    s.context.skill_diagnostics = {"first warning in full", "second"};
    DesktopApp app = test_support::app_of(s);
    // No system has this id, so the choice falls back. Without an active system the first one,
    // Alpha, is used.
    app.selected_control_system = "nobody";
    app.drafts.skill_commands_enabled = true;
    Element tree = tab(app);
    EXPECT_TRUE(has_text(tree, "Alpha"));
    EXPECT_TRUE(has_text(tree, "0 project · 1 shared · 0 bundled"));
    EXPECT_TRUE(has_text(tree, "0 project · 1 shared · 0 bundled · 0 path"));
    EXPECT_TRUE(has_text(tree, "1 can call model · 1 no model calls"));
    EXPECT_TRUE(has_text(tree, desktop::truncate_middle(s.context.global_skills_root, 44)));
    EXPECT_TRUE(has_text(tree, desktop::truncate_middle(s.context.global_skills_root, 42)));
    EXPECT_TRUE(has_text(tree, "first warning in full"));
    EXPECT_TRUE(has_text(tree, "Commands enabled"));
    EXPECT_EQ(press(tree, "Control workbench"), DesktopMessage(desktop::SelectTab{desktop::Tab::Automations}));

    // An active system is preferred to the first in the list, so the same unknown selection now
    // leads to Beta.
    s.context.systems[1].is_active = true;
    app = test_support::app_of(s);
    app.selected_control_system = "nobody";
    app.drafts.skill_commands_enabled = false;
    app.drafts.language_draft = "zh";
    tree = tab(app);
    EXPECT_TRUE(has_text(tree, "Beta"));
    EXPECT_TRUE(has_text(tree, "命令已关闭"));
    EXPECT_TRUE(has_text(tree, "命令发现已关闭"));
    EXPECT_TRUE(has_text(tree, "已关闭"));
    EXPECT_EQ(press(tree, "Vault"), DesktopMessage(desktop::OpenPath{"/vault"}));
    // With no system left to name, the label falls back to a general text.
    s.context.systems.clear();
    EXPECT_TRUE(has_text(tab(test_support::app_of(s)), "Current workspace"));
}

TEST(SkillCatalogSetup, PathCountsPresetsAndTheBundledRoot) {
    DesktopSnapshot s;
    s.context.global_skills_root = "/home/me/.kivo/skills";
    s.context.global_settings_path = "/home/me/.kivo/settings.json";
    DesktopApp app = test_support::app_of(s);
    // Semicolons, commas and line breaks all separate paths, and blank pieces are dropped: this
    // text gives a, b, c and d, hence 4. The project text consists of separators and spaces and
    // gives 0.
    app.drafts.global_skill_paths = "a; b,,c\nd";
    app.drafts.project_skill_paths = " ; ,\n ";
    Element card = desktop::views::view_skill_catalog_setup(app);
    EXPECT_TRUE(has_text(card, "4 global paths"));
    EXPECT_TRUE(has_text(card, "0 project paths"));
    ASSERT_NE(find_button(card, "Open bundled root"), nullptr);
    // The button was found just above, so an empty result means that it is disabled for lack of a
    // bundled root.
    EXPECT_FALSE(press(card, "Open bundled root"));
    EXPECT_EQ(press(card, "Shipped only"),
              DesktopMessage(desktop::ApplySkillPreset{desktop::SkillCatalogPreset::ShippedOnly}));
    EXPECT_EQ(press(card, "Hybrid auto"),
              DesktopMessage(desktop::ApplySkillPreset{desktop::SkillCatalogPreset::HybridCatalog}));
    EXPECT_EQ(press(card, "Open shared root"), DesktopMessage(desktop::OpenPath{"/home/me/.kivo/skills"}));
    EXPECT_EQ(press(card, "Open global settings"), DesktopMessage(desktop::OpenPath{"/home/me/.kivo/settings.json"}));
    EXPECT_EQ(ui::testing::type_into(card, "Project skill roots (; separated)", "x"),
              DesktopMessage(desktop::UpdateProjectSkillPaths{"x"}));
    // The message carries the opposite of the current draft, so the expected value is derived from
    // the draft and does not depend on its default.
    EXPECT_EQ(ui::testing::toggle(card, "Enable skill command discovery"),
              DesktopMessage(desktop::ToggleSkillCommands{!app.drafts.skill_commands_enabled}));

    // With several bundled roots the button opens the first one.
    s.context.bundled_skill_catalog_roots = {"/opt/kivo/skills", "/usr/share/kivo/skills"};
    card = desktop::views::view_skill_catalog_setup(test_support::app_of(s));
    EXPECT_EQ(press(card, "Open bundled root"), DesktopMessage(desktop::OpenPath{"/opt/kivo/skills"}));
}

}  // namespace skills_tab_test
