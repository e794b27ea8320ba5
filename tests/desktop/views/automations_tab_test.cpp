/*
 * Checks the automations tab: a header that describes the shown system, and a body that depends on
 * the chosen control section. Each test builds a snapshot, wraps it with app_with and draws either
 * the header alone or the whole tab. The listed systems and the workbench records are separate
 * lists, and the header joins them by system id.
 */
#include <gtest/gtest.h>

#include <string>

#include "desktop/views/automation_sections_control.hpp"
#include "desktop/views/automation_sections_library.hpp"
#include "desktop/views/pages.hpp"
#include "ui/testing.hpp"
#include "workbench_fixture.hpp"

namespace automations_tab_test {

using desktop::ControlSection;
using desktop::DesktopMessage;
using desktop::views::Element;
using ui::testing::has_text;
using ui::testing::press;
using workbench_fixture::app_with;
using workbench_fixture::record;
using workbench_fixture::system;
using workbench_fixture::systems_snapshot;

Element header(const desktop::DesktopApp& app) { return desktop::views::view_control_workbench_header(app); }

TEST(AutomationsTab, HeaderChipsFollowTheShownSystemAndItsRecord) {
    desktop::DesktopSnapshot s = systems_snapshot({system("a", "Alpha"), system("b", "Beta")}, "");
    // Only "b" gets a record, and each list has a different length, so a chip that counted the
    // wrong list would show the wrong number.
    desktop::ControlWorkbenchSystem r = record("b");
    r.vault_snapshots.resize(2);
    r.artifacts.resize(3);
    r.memory_partitions[0].entries.resize(4);
    r.automations.resize(2);
    // One of the two automations is enabled, and the chip is expected to say 1: it counts enabled
    // automations, not all of them.
    r.automations[0].enabled = true;
    s.workbench.systems = {r};

    // No listed system matches and none is active: the first is shown, as a plain selection.
    Element tree = header(app_with(s, "nobody"));
    EXPECT_TRUE(has_text(tree, "Alpha"));
    EXPECT_TRUE(has_text(tree, "Selected system"));
    // Alpha has no record, so its counts are zero and nothing is borrowed from Beta's record.
    EXPECT_TRUE(has_text(tree, "No V2 data"));
    EXPECT_TRUE(has_text(tree, "0 automations"));

    // Index 1 is Beta, which is now both selected and active, and its record supplies the counts.
    s.context.systems[1].is_active = true;
    tree = header(app_with(s, "b"));
    EXPECT_TRUE(has_text(tree, "Active system"));
    for (std::string_view chip : {"Beta", "2 snapshots", "3 artifacts", "4 memory", "1 automations"}) {
        EXPECT_TRUE(has_text(tree, chip)) << chip;
    }

    // Beta's record is still in the workbench, but a record alone does not make a system: without
    // a listed one the header reports it missing.
    s.context.systems.clear();
    tree = header(app_with(s, ""));
    EXPECT_TRUE(has_text(tree, "System missing"));
    EXPECT_TRUE(has_text(tree, "No system selected"));
}

TEST(AutomationsTab, NavigationMarksTheSectionAndTheBodyFollowsIt) {
    desktop::DesktopSnapshot s = systems_snapshot({system("a", "Alpha", true)}, "a");
    s.context.control_plane_state_path = "/work/.kivo/control-plane.json";
    desktop::DesktopApp app = app_with(s, "a");
    app.control_section = ControlSection::Memory;
    Element tree = desktop::views::view_automations_tab(app, desktop::views::ViewContext{});
    EXPECT_TRUE(has_text(tree, "Inspect partitioned system memory so retained context is explicit."));
    // Buttons are recognised by the message they send, not by their label. The chosen section has
    // style 3, and Vault stands for a section that is not chosen, with style 1.
    for (const auto* button : ui::testing::all_of<ui::Button<DesktopMessage>>(tree)) {
        if (button->press_message == DesktopMessage(desktop::SelectControlSection{ControlSection::Memory})) {
            EXPECT_EQ(button->props.style, ui::ButtonStyle{3});
        } else if (button->press_message == DesktopMessage(desktop::SelectControlSection{ControlSection::Vault})) {
            EXPECT_EQ(button->props.style, ui::ButtonStyle{1});
        }
    }
    EXPECT_EQ(press(tree, "Open control state"), DesktopMessage(desktop::OpenPath{"/work/.kivo/control-plane.json"}));
    // The settings file is expected in the same folder as the control state file set above.
    EXPECT_EQ(press(tree, "Project settings"), DesktopMessage(desktop::OpenPath{"/work/.kivo/settings.json"}));

    // Every section draws a body below the header, the Artifacts one without columns of its own.
    for (ControlSection section : desktop::kAllControlSections) {
        app.control_section = section;
        tree = desktop::views::view_automations_tab(app, desktop::views::ViewContext{});
        const auto& page = *tree.get_if<ui::Column<DesktopMessage>>();
        // The page holds the header at index 0 and the body at index 1; the count is asserted
        // before the body is indexed.
        ASSERT_EQ(page.children.size(), 2u);
        if (section == ControlSection::Artifacts) {
            // The artifact library receives the evidence board as an argument, and the whole body
            // must equal that one element. The other sections give a row with two columns.
            EXPECT_EQ(page.children[1],
                      desktop::views::view_artifact_library(app, desktop::views::view_evidence_board(app)));
        } else {
            EXPECT_EQ(page.children[1].get_if<ui::Row<DesktopMessage>>()->children.size(), 2u);
        }
    }

    // The loop has left the last section chosen; the header texts checked here must appear with it
    // as well.
    app.drafts.language_draft = "zh";
    tree = header(app);
    EXPECT_TRUE(has_text(tree, "控制台工作台"));
    EXPECT_TRUE(has_text(tree, "总览"));
    EXPECT_TRUE(has_text(tree, "当前系统"));
}

}  // namespace automations_tab_test
