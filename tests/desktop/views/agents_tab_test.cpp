/*
 * Checks how the agents tab turns lanes, session rows and route settings into the summary under
 * "Lane governance" and the details under "Selected lane". Each test fills the snapshot first,
 * then builds an app with tab_app, draws the page with tab and looks up a section by its heading.
 * The governance checks cover counts over all lanes and the one piece of advice chosen from them,
 * while the inspector checks cover the state of a single lane. Section pointers lead into the
 * drawn tree and are looked up again once a new tree replaces it.
 */
#include <gtest/gtest.h>

#include "agents_fixture.hpp"
#include "desktop/views/pages.hpp"

namespace agents_tab_test {

using namespace desktop;
using test_support::AgentsElement;
using test_support::routed_profile;
using test_support::section_titled;
using ui::testing::find_button;
using ui::testing::has_text;
using ui::testing::press;

AgentsElement tab(const DesktopApp& app) { return desktop::views::view_agents_tab(app, desktop::views::ViewContext{}); }

class AgentsTab : public test_support::AgentsFixture {
protected:
    // Follow-main lanes "l0", "l1", … named "Lane 0", "Lane 1", … holding the given sessions.
    void lanes_with(const std::vector<std::size_t>& sessions) {
        // Lanes and rows are appended, and the ids start at "l0" on every call, so a second call
        // on the same snapshot would repeat ids. A loop over several cases has to empty the
        // snapshot first. A count of 0 gives a lane without sessions.
        for (std::size_t i = 0; i < sessions.size(); ++i) {
            const std::string id = "l" + std::to_string(i);
            snapshot.context.agent_profiles.push_back(routed_profile(id, "Lane " + std::to_string(i), "follow_main"));
            add_sessions(sessions[i], id);
        }
    }

    // The defaults select no lane and leave the starter draft blank.
    DesktopApp tab_app(std::string selected = "", std::string starter = "") const {
        DesktopApp a = app();
        a.drafts.agent_profile_id = std::move(selected);
        a.drafts.starter_agent_draft = std::move(starter);
        return a;
    }
};

TEST_F(AgentsTab, LoadShapeAndInterventionFollowTheStaffing) {
    struct Case {
        const char* what;
        std::vector<std::size_t> sessions;
        std::vector<const char*> chips;
        const char* load;
        const char* intervention;
    };
    // A lane is hot when its sessions exceed the average per active lane, rounded up. For {3, 3,
    // 1} that is 7 / 3 = 2.33, so 3, and neither lane with 3 is hot; rounding down to 2 would make
    // both hot. For {5, 0, 0, 0} only one lane is active, so the average is 5 and its load is not
    // above it. For {4, 2, 0} it is 6 / 2 = 3, so the lane with 4 is hot, and the idle lane makes
    // the advice to shift work possible.
    const std::vector<Case> cases = {
        {"ties go to the later lane", {3, 3, 1}, {"3 lanes", "3 active", "0 reserve", "0 hot", "0 dedicated"},
         "Lane 1 is carrying 3 sessions across 7 live threads",
         "Every ready lane is already carrying load. Add capacity or keep concurrency selective."},
        {"one lane carries everything", {5, 0, 0, 0}, {"4 lanes", "1 active", "3 reserve", "0 hot"},
         "Lane 0 is carrying 5 sessions across 5 live threads",
         "Lane capacity is in a good state for the current workload."},
        {"average rounds up", {4, 2, 0}, {"3 lanes", "2 active", "1 reserve", "1 hot"},
         "Lane 0 is carrying 4 sessions across 6 live threads",
         "1 lanes are carrying above-average load while 1 ready lanes are idle. Shift the next thread into reserve."},
    };
    for (const Case& c : cases) {
        // Emptying the snapshot stops lanes of the previous case from being counted, but it also
        // drops the default provider and model. They are set again because follow-main lanes take
        // their route from them.
        snapshot = {};
        snapshot.context.defaults.default_provider = "openai";
        snapshot.context.defaults.default_model = "gpt-5";
        lanes_with(c.sessions);
        const AgentsElement view = tab(tab_app());
        const AgentsElement* governance = section_titled(view, "Lane governance");
        // section_titled returns null when no heading matches, so this has to hold before the
        // pointer is used.
        ASSERT_NE(governance, nullptr) << c.what;
        for (const char* chip : c.chips) EXPECT_TRUE(has_text(*governance, chip)) << c.what << ": " << chip;
        EXPECT_TRUE(has_text(*governance, c.load)) << c.what;
        EXPECT_TRUE(has_text(*governance, c.intervention)) << c.what;
        EXPECT_TRUE(has_text(*governance, "Lane 0 · openai / gpt-5")) << c.what << ": a blank starter takes the first lane";
    }
}

TEST_F(AgentsTab, AuthGapsOutrankEveryOtherIntervention) {
    // The loads are those of the hot-lane case above, so advice about load would be due if the
    // auth gap did not come first.
    lanes_with({4, 2, 0});
    // This lane has a full route, but deepseek has no key, so it is an auth gap. The next lane has
    // no provider, so it is a route gap. Together they make the 2 blocked lanes.
    snapshot.context.agent_profiles.push_back(routed_profile("gap", "Gap", "override", "deepseek", "chat"));
    snapshot.context.agent_profiles.push_back(routed_profile("open", "Open", "override", "", "chat"));
    // back() is the "open" lane just added; its one skill is what makes it the single custom pack.
    snapshot.context.agent_profiles.back().skills = {"x"};
    // Neither these two rows nor the "ghost" row belongs to a lane, yet they raise the thread
    // total from 6 to 9. Without them the average would be 3 and Lane 0 would be hot.
    add_sessions(2, std::nullopt);
    add_sessions(1, "ghost");
    const AgentsElement view = tab(tab_app());
    const AgentsElement& governance = *section_titled(view, "Lane governance");
    EXPECT_TRUE(has_text(governance, "2 blocked"));
    EXPECT_FALSE(has_text(governance, "2 dedicated")) << "the blocked chip takes the dedicated chip's place";
    // The number counts the auth gap alone; the lane without a provider is blocked too but has no
    // credentials to repair.
    EXPECT_TRUE(has_text(governance, "Repair credentials on 1 lanes before promoting them into the working set."));
    EXPECT_TRUE(has_text(governance, "1 idle ready · 1 auth gaps · 1 route gaps"));
    EXPECT_TRUE(has_text(governance, "2 dedicated · 3 follow main · 1 custom packs"));
    EXPECT_TRUE(has_text(governance, "Lane 0 is carrying 4 sessions across 9 live threads"))
        << "rows of no lane count in the thread total";
    EXPECT_TRUE(has_text(governance, "0 hot")) << "9 rows over 2 active lanes average 5, so 4 sessions are not hot";
    EXPECT_EQ(press(governance, "Sessions"), DesktopMessage(SelectTab{Tab::Sessions}));
    EXPECT_EQ(press(governance, "Channels"), DesktopMessage(SelectTab{Tab::Channels}));
    EXPECT_EQ(press(governance, "Security"), DesktopMessage(SelectTab{Tab::Security}));
}

TEST_F(AgentsTab, InspectorGradesTheSelectedLane) {
    struct Case {
        AgentProfileSummary lane;
        std::size_t sessions;
        const char* badge;
        const char* dispatch;
        const char* source;
        // Label of the button that leads to the tab where the lane's route or credentials are
        // handled: Security for an auth gap, Channels otherwise.
        const char* fourth;
    };
    // The cases show which condition wins. The "gap" lane has a session but is graded Auth gap,
    // not Live, so a missing key outranks activity. The "open" lane names a keyed provider, but
    // its model is a single space, and a blank model leaves the route incomplete.
    const std::vector<Case> cases = {
        {routed_profile("live", "Lane live", "follow_main"), 2, "Live", "2 live sessions are currently using this lane.",
         "Follows the desktop default route", "Channels"},
        {routed_profile("spare", "Lane spare", "follow_main"), 0, "Reserve",
         "Ready reserve lane. It can accept new work immediately.", "Follows the desktop default route", "Channels"},
        {routed_profile("gap", "Lane gap", "override", "deepseek", "chat"), 1, "Auth gap",
         "Credentials are missing for the resolved provider. This lane cannot be promoted yet.",
         "Dedicated provider/model for this lane", "Security"},
        {routed_profile("open", "Lane open", "override", "openai", " "), 0, "Needs route",
         "Provider or model is still incomplete. Finish the route before dispatch.", "Dedicated provider/model for this lane",
         "Channels"},
    };
    for (const Case& c : cases) {
        snapshot.context.agent_profiles = {c.lane};
        // add_sessions appends, so rows of the previous lane would otherwise stay in the snapshot.
        snapshot.sessions.clear();
        add_sessions(c.sessions, c.lane.id, "latest of " + c.lane.id);
        // The starter draft names no lane here, so the inspected lane is marked Selected and its
        // button reads "Set starter".
        const AgentsElement view = tab(tab_app(c.lane.id, "someone"));
        const AgentsElement* inspector = section_titled(view, "Selected lane");
        ASSERT_NE(inspector, nullptr) << c.lane.id;
        EXPECT_TRUE(has_text(*inspector, c.badge)) << c.lane.id;
        EXPECT_TRUE(has_text(*inspector, c.dispatch)) << c.lane.id;
        EXPECT_TRUE(has_text(*inspector, c.source)) << c.lane.id;
        EXPECT_TRUE(has_text(*inspector, "Selected")) << c.lane.id;
        EXPECT_TRUE(has_text(*inspector, c.sessions > 0 ? "latest of " + c.lane.id : "No live thread yet")) << c.lane.id;
        // Only one of the two tabs is offered, so the label that is not expected must have no
        // button at all.
        const char* other = std::string_view(c.fourth) == "Security" ? "Channels" : "Security";
        EXPECT_EQ(press(*inspector, c.fourth), DesktopMessage(SelectTab{std::string_view(c.fourth) == "Security"
                                                                             ? Tab::Security
                                                                             : Tab::Channels}))
            << c.lane.id;
        EXPECT_EQ(find_button(*inspector, other), nullptr) << c.lane.id;
        EXPECT_EQ(press(*inspector, "Set starter"), DesktopMessage(PersistStarterAgent{c.lane.id})) << c.lane.id;
        EXPECT_EQ(press(*inspector, "Settings"), DesktopMessage(SelectTab{Tab::Settings}));
    }
}

TEST_F(AgentsTab, StarterMarkTrimsWhileTheBaselineDoesNot) {
    snapshot.context.agent_profiles = {routed_profile("first", "First", "follow_main"),
                                       routed_profile("main", "Main", "follow_main")};
    // The saved starter is the second lane on purpose: falling back to the first lane and finding
    // the starter then give different names.
    snapshot.context.defaults.starter_agent = "main";
    // Both drafts mark "main" as starter in the inspector: " main " by trimming, the blank one
    // through the saved starter. The governance baseline compares the draft as typed and does not
    // use the saved starter, so both drafts leave it at the first lane.
    for (const char* draft : {" main ", ""}) {
        const AgentsElement view = tab(tab_app("main", draft));
        const AgentsElement& inspector = *section_titled(view, "Selected lane");
        EXPECT_TRUE(has_text(inspector, "Starter")) << "'" << draft << "'";
        EXPECT_FALSE(has_text(inspector, "Selected")) << "'" << draft << "'";
        // The button must exist first, so that the empty press result below speaks of a button
        // without a message.
        ASSERT_NE(find_button(inspector, "Starter"), nullptr);
        EXPECT_EQ(press(inspector, "Starter"), std::nullopt) << "the starter button does nothing";
        EXPECT_TRUE(has_text(*section_titled(view, "Lane governance"), "First · openai / gpt-5")) << "'" << draft << "'";
    }
    // With the draft equal to the id, the baseline moves from First to Main.
    const AgentsElement exact = tab(tab_app("main", "main"));
    EXPECT_TRUE(has_text(*section_titled(exact, "Lane governance"), "Main · openai / gpt-5"));
}

TEST_F(AgentsTab, PromptPacksAndAttachedCounts) {
    AgentProfileSummary lane = routed_profile("w", "Writer", "follow_main");
    lane.mode_label = "Follow main";
    // One, two and two entries, so most mix-ups between the three lists would change the summary
    // line checked below.
    lane.skills = {"a"};
    lane.builtin_skills = {"b", "c"};
    lane.prompts = {"tone", "format"};
    snapshot.context.agent_profiles = {lane};
    DesktopApp a = tab_app("w");
    AgentsElement view = tab(a);
    const AgentsElement& inspector = *section_titled(view, "Selected lane");
    EXPECT_TRUE(has_text(inspector, "tone, format"));
    EXPECT_TRUE(has_text(inspector, "1 custom skills · 2 builtin skills · 2 prompt packs"));
    EXPECT_TRUE(has_text(inspector, "0 sessions"));
    EXPECT_TRUE(has_text(inspector, "Follow main"));
    EXPECT_TRUE(has_text(inspector, "Writer"));
    snapshot.context.agent_profiles[0].prompts.clear();
    // Assigning a new tree leaves the inspector reference above pointing at the old one, so the
    // section is looked up again.
    view = tab(tab_app("w"));
    EXPECT_TRUE(has_text(*section_titled(view, "Selected lane"), "No prompts attached"));
}

TEST_F(AgentsTab, NoLanesAndNoSelection) {
    // The id "main" matches no lane, so the page asks for a choice and draws no inspector.
    AgentsElement view = tab(tab_app("main"));
    const AgentsElement& governance = *section_titled(view, "Lane governance");
    for (std::string_view text : {"0 lanes", "0 active", "0 reserve", "0 hot", "0 dedicated", "Not configured",
                                  "No active lane pressure yet", "Lane capacity is in a good state for the current workload."}) {
        EXPECT_TRUE(has_text(governance, text)) << text;
    }
    EXPECT_TRUE(has_text(view, "Choose a lane to inspect its route, dispatch eligibility, and attached packs."));
    EXPECT_EQ(section_titled(view, "Selected lane"), nullptr);
    // The advice depends on session rows and idle ready lanes, not on lanes existing: with 2 rows
    // and no idle ready lane it changes from good state to carrying load.
    add_sessions(2, std::nullopt);
    view = tab(tab_app("main"));
    EXPECT_TRUE(has_text(view, "Every ready lane is already carrying load. Add capacity or keep concurrency selective."));

    // Even with a lane present, an unknown selection does not fall back to the first lane, and the
    // other panels are still drawn.
    lanes_with({1});
    view = tab(tab_app("nobody"));
    EXPECT_TRUE(has_text(view, "Choose a lane to inspect its route, dispatch eligibility, and attached packs."));
    for (std::string_view panel : {"Agent board", "Lane portfolio", "Route editor"}) {
        EXPECT_TRUE(has_text(view, panel)) << panel;
    }
}

TEST_F(AgentsTab, ChineseTexts) {
    lanes_with({1, 0});
    // Selecting this lane makes the inspector show the auth gap texts, while the same lane
    // supplies the blocked chip and the repair advice in the governance section.
    snapshot.context.agent_profiles.push_back(routed_profile("gap", "Gap", "override", "deepseek", "chat"));
    DesktopApp a = tab_app("gap");
    a.drafts.language_draft = "zh-CN";
    const AgentsElement view = tab(a);
    for (std::string_view text :
         {"分工治理", "容量 / 待命 / 策略", "3 条分工", "1 条活跃", "1 条待命", "0 条偏热", "1 条阻塞", "分发基线", "Lane 0 · openai / gpt-5",
          "1 条空闲就绪 · 1 个鉴权缺口 · 0 个路由缺口", "1 条独立路由 · 2 条跟随主路由 · 0 条带自定义包",
          "Lane 0 当前承载 1 个会话，总活跃线程为 1", "先修复 1 条分工的凭证，再把它们提入工作集。", "当前分工",
          "当前路由 / 附加包 / 分发", "鉴权缺口", "这个分工使用独立的 provider/model 路由",
          "解析后的 provider 缺少凭证，这个分工暂时不能晋升到可分发状态。", "0 个自定义技能 · 0 个内置技能 · 0 个提示包",
          "当前没有附加提示包", "还没有活跃线程", "设为默认", "已选中"}) {
        EXPECT_TRUE(has_text(view, text)) << text;
    }
}

}  // namespace agents_tab_test
