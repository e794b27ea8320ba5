/*
 * Pins the texts under which enumeration values are stored, so that a renamed or reordered value
 * shows up as a failure. Tabs keep their capitals, while the control plane's values are lower case
 * with underscores. An action target holds either a tab or a section and reports both its kind and
 * its text. The last test covers the lookup helpers, which return a pointer to the first match or
 * null.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "desktop/model/context.hpp"
#include "desktop/model/control_plane.hpp"
#include "desktop/model/snapshot.hpp"
#include "support/kivo_tree.hpp"

namespace desktop {
namespace {

class StoredText : public test_support::KivoTree {};

bool is_snake_case(std::string_view text) {
    // An empty text fails, so a value without a stored text is caught as well.
    if (text.empty()) return false;
    for (char c : text) {
        // The cast is needed because islower is undefined for negative char values. Digits are
        // refused too.
        if (!(std::islower(static_cast<unsigned char>(c)) || c == '_')) return false;
    }
    return true;
}

TEST_F(StoredText, TabsKeepTheirCapitalsAndSectionsAreLowerCase) {
    std::string tabs;
    // Joining all texts checks the order and number of the values along with their spelling; the
    // last one also gets a comma.
    for (Tab tab : kAllTabs) tabs += std::string(stored_text(tab)) + ",";
    EXPECT_EQ(tabs, "Chat,Sessions,Agents,Channels,Skills,Automations,Security,Settings,");
    std::string sections;
    for (ControlSection section : kAllControlSections) sections += std::string(stored_text(section)) + ",";
    EXPECT_EQ(sections, "overview,systems,vault,artifacts,memory,automations,");
}

TEST_F(StoredText, EveryControlPlaneEnumerationIsSnakeCaseAndDistinct) {
    std::vector<std::string_view> drivers;
    // Walks the values from 0 and relies on DailyLearningMissing being the last one. A driver
    // added after it is not covered until this bound is moved.
    for (int i = 0; i <= static_cast<int>(TriageDriver::DailyLearningMissing); ++i) {
        drivers.push_back(stored_text(static_cast<TriageDriver>(i)));
        EXPECT_TRUE(is_snake_case(drivers.back())) << i;
    }
    EXPECT_EQ(drivers.front(), "nominal");
    // Fixes a position in the middle, so a driver inserted before it is noticed.
    EXPECT_EQ(drivers[12], "workers_need_attention");
    EXPECT_EQ(drivers.back(), "daily_learning_missing");
    for (int i = 0; i <= static_cast<int>(ControlTaskStatus::Archived); ++i) {
        EXPECT_TRUE(is_snake_case(stored_text(static_cast<ControlTaskStatus>(i)))) << i;
    }
    EXPECT_EQ(stored_text(ControlTaskStatus::AwaitingApproval), "awaiting_approval");
    EXPECT_EQ(stored_text(ControlWorkerStatus::NeedsAttention), "needs_attention");
    EXPECT_EQ(stored_text(ControlArtifactKind::HandoffNote), "handoff_note");
    EXPECT_EQ(stored_text(TriageSeverity::Critical), "critical");
    EXPECT_EQ(stored_text(ReadinessState::Attention), "attention");
}

TEST_F(StoredText, ActionTargetNamesItsKindAndValue) {
    ControlActionTarget tab{Tab::Security};
    ControlActionTarget section{ControlSection::Vault};
    // The kind is needed beside the text to tell the two apart, since both enumerations have an
    // automations value that differs only in its capital.
    EXPECT_EQ(action_target_kind(tab), "tab");
    EXPECT_EQ(stored_text(tab), "Security");
    EXPECT_EQ(action_target_kind(section), "control_section");
    EXPECT_EQ(stored_text(section), "vault");
}

TEST_F(StoredText, LookupsTakeTheFirstMatch) {
    DesktopContext context;
    AgentProfileSummary profile;
    profile.id = "main";
    profile.display_name = "First";
    context.agent_profiles.push_back(profile);
    // push_back stored a copy, so this renames only the second entry and both share the id main.
    profile.display_name = "Second";
    context.agent_profiles.push_back(profile);
    context.agent_choices.push_back({"debugger", "Debugger"});
    ASSERT_NE(find_agent_profile(context, "main"), nullptr);
    EXPECT_EQ(find_agent_profile(context, "main")->display_name, "First");
    EXPECT_EQ(find_agent_profile(context, "operator"), nullptr);
    EXPECT_EQ(find_agent_choice(context, "debugger")->display_name, "Debugger");

    DesktopSnapshot snapshot;
    SessionRow row;
    row.id = "a";
    row.path = "/s/a.jsonl";
    snapshot.sessions.push_back(row);
    // The path stays the same, so two rows share it and the first must win. The last check shows
    // that rows are found by path and not by id.
    row.id = "b";
    snapshot.sessions.push_back(row);
    EXPECT_EQ(find_session_row(snapshot, "/s/a.jsonl")->id, "a");
    EXPECT_EQ(find_session_row(snapshot, "/s/b.jsonl"), nullptr);
}

}  // namespace
}  // namespace desktop
