/*
 * Renders the operator utilities page from a hand-built snapshot and checks the words it shows and
 * the messages its buttons carry. The fixture constructor fills `snapshot` with a baseline, a test
 * edits that snapshot, app() supplies the application and view() turns it into an element tree.
 * The tree is then searched with has_text, find_text and press. A tree shows the state at the time
 * it was rendered, so a test that changes the snapshot or a draft has to call view() again before
 * its next checks. Pressing yields a message that is compared by value.
 */
#include <gtest/gtest.h>

#include <string>

#include "channels_fixture.hpp"
#include "desktop/views/pages.hpp"

namespace operator_utilities_test {

using desktop::DesktopMessage;
using desktop::views::Element;
using ui::testing::has_text;
using ui::testing::press;

// A usable route (openai / gpt-5 with a stored key) unless a test changes it.
class OperatorUtilities : public test_support::ChannelsFixture {
protected:
    // The bridge port and working directory set here come back in expected URLs and paths, so
    // changing one means changing those expectations too. local_bridge.enabled is not set: the
    // first test relies on the bridge starting closed, and the tests that want its card gone
    // switch it on themselves.
    OperatorUtilities() {
        snapshot.context.security.profile = "balanced";
        snapshot.context.security.sandbox_mode = "workspace_write";
        snapshot.context.security.conflict_guard = true;
        snapshot.context.security.auth_path = "/home/me/.kivo/agent/auth.json";
        snapshot.context.local_bridge.port = 43115;
        snapshot.context.cwd = "/work/project";
        desktop::DiscoveredSkill skill;
        skill.name = "review";
        snapshot.context.discovered_skills = {skill};
    }

    // Takes the app as an argument instead of calling app() itself, so a test can alter drafts on
    // its own copy before rendering.
    Element view(const desktop::DesktopApp& a) const {
        return desktop::views::view_operator_utilities(a, desktop::views::ViewContext{});
    }
};

TEST_F(OperatorUtilities, CorrectiveCardsAppearOnlyForWhatNeedsAttention) {
    Element tree = view(app());
    EXPECT_FALSE(has_text(tree, "Runtime route needs repair"));
    EXPECT_FALSE(has_text(tree, "Knowledge surface needs cleanup"));
    EXPECT_TRUE(has_text(tree, "Local bridge is still closed")) << "a closed bridge is one surface on its own";
    // The route and knowledge cards are absent, so the closed bridge alone gives 0 + 0 + 1 = 1.
    // The sentence keeps its plural form for a count of one.
    EXPECT_TRUE(has_text(tree, "1 corrective surfaces are active right now."));
    // The URL is built from the configured port, 43115, even while the bridge is closed.
    EXPECT_EQ(press(tree, "Copy install URL"), DesktopMessage(desktop::CopyText{"http://127.0.0.1:43115/bridge/skills/install"}));
    EXPECT_EQ(press(tree, "Expose bridge"),
              DesktopMessage(desktop::ApplyLocalBridgeQuickAction{desktop::LocalBridgeQuickAction::EnableLoopback}));

    EXPECT_FALSE(has_text(tree, "Primary driver")) << "a hardened posture has no card";

    // An open loopback bridge is the bridge card's condition gone but a guarded posture's cause.
    snapshot.context.local_bridge.enabled = true;
    // Opening the bridge removes one card and adds another, so the total stays at 1. The count
    // cannot show the swap, which is why both card texts are checked as well.
    tree = view(app());
    EXPECT_FALSE(has_text(tree, "Local bridge is still closed"));
    EXPECT_TRUE(has_text(tree, "Primary driver"));
    EXPECT_TRUE(has_text(tree, "1 corrective surfaces are active right now."));
    EXPECT_EQ(press(tree, "Disable bridge"),
              DesktopMessage(desktop::ApplyLocalBridgeQuickAction{desktop::LocalBridgeQuickAction::Disable}));
}

TEST_F(OperatorUtilities, CatalogueCardChipFollowsRiskAndWarnings) {
    snapshot.context.local_bridge.enabled = true;
    // With no skills at all the card reports a thin catalog and still prints all four counters as
    // zeros.
    snapshot.context.discovered_skills.clear();
    Element tree = view(app());
    EXPECT_TRUE(has_text(tree, "Thin catalog"));
    EXPECT_TRUE(has_text(tree, "0 trusted · 0 review · 0 risky · 0 warnings"));

    desktop::DiscoveredSkill risky;
    // Only the trust level is set, so the counters read 1 risky and 0 warnings: one risky skill is
    // enough for the "Attention" chip without any warning.
    risky.trust = desktop::SkillTrust::Risky;
    snapshot.context.discovered_skills = {risky};
    tree = view(app());
    EXPECT_FALSE(has_text(tree, "Thin catalog"));
    EXPECT_TRUE(has_text(tree, "0 trusted · 0 review · 1 risky · 0 warnings"));
    const auto* chip = ui::testing::find_text(tree, "Attention");
    // Must be an ASSERT, because the next line dereferences the pointer.
    ASSERT_NE(chip, nullptr);
    EXPECT_EQ(chip->props.color, ui::palette().warning_text);
    EXPECT_EQ(press(tree, "Open skills"), DesktopMessage(desktop::OpenPath{snapshot.context.project_skills_root}));
}

TEST_F(OperatorUtilities, RouteCardToneAndPostureCardActions) {
    snapshot.context.local_bridge.enabled = true;
    // An empty default model is enough to make the route card appear with its "Blocked" chip,
    // although the auth path is still set.
    snapshot.context.defaults.default_model.clear();
    snapshot.context.security.profile = "permissive";
    snapshot.context.security.default_permissive = true;
    snapshot.context.security.allow_dangerous = true;
    snapshot.context.security.sandbox_mode = "full_access";
    const Element tree = view(app());
    EXPECT_TRUE(has_text(tree, "Runtime route needs repair"));
    EXPECT_TRUE(has_text(tree, "Blocked"));
    EXPECT_EQ(press(tree, "Open auth"), DesktopMessage(desktop::OpenPath{"/home/me/.kivo/agent/auth.json"}));
    EXPECT_EQ(press(tree, "Security"), DesktopMessage(desktop::SelectTab{desktop::Tab::Security}));
    EXPECT_TRUE(has_text(tree, "Primary driver"));
    // The route card and the posture card make 2; the bridge is open, so it adds nothing.
    EXPECT_TRUE(has_text(tree, "2 corrective surfaces are active right now."));
    // At most three remedies, then "Security": the posture card's action row has four buttons at most.
    for (const auto* row : ui::testing::all_of<ui::Row<DesktopMessage>>(tree)) {
        // "Security" can also occur in a row that holds "Hybrid skills". Such rows are skipped,
        // since the limit of four applies to the posture card's actions only.
        if (ui::testing::find_button(Element(*row), "Security") != nullptr && !ui::testing::has_text(Element(*row), "Hybrid skills")) {
            EXPECT_LE(ui::testing::all_of<ui::Button<DesktopMessage>>(Element(*row)).size(), 4u);
        }
    }
}

TEST_F(OperatorUtilities, ToolBeltFilesAndChinese) {
    // A local, non-const copy, so the language draft can be changed further down without touching
    // the snapshot.
    desktop::DesktopApp a = app();
    Element tree = view(a);
    EXPECT_TRUE(has_text(tree, "hashline_edit · Line patch"));
    const auto opened = press(tree, "Open rpc.ts");
    ASSERT_TRUE(opened);
    const std::string path = std::get<desktop::OpenPath>(*opened).path;
    // Only the start and the end of the path are pinned, so the folders between the working
    // directory and rpc.ts may change without breaking the test.
    EXPECT_TRUE(path.starts_with("/work/project")) << path;
    EXPECT_TRUE(path.ends_with("rpc.ts")) << path;
    EXPECT_EQ(press(tree, "Copy bridge RPC"), DesktopMessage(desktop::CopyText{"http://127.0.0.1:43115/bridge/rpc"}));
    EXPECT_EQ(press(tree, "Research desk"),
              DesktopMessage(desktop::ApplyZeroConfigPreset{desktop::ZeroConfigPreset::ResearchDesk}));
    // The language draft alone switches the page to Chinese. Tool identifiers such as "read" stay
    // as they are and only their descriptions are translated.
    a.drafts.language_draft = "zh";
    tree = view(a);
    EXPECT_TRUE(has_text(tree, "快捷入口"));
    EXPECT_TRUE(has_text(tree, "read · 读取文件"));
    EXPECT_TRUE(press(tree, "打开 tools.ts"));
}

}  // namespace operator_utilities_test
