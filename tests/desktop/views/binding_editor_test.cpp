/*
 * Checks the editor for one channel binding. The binding in the snapshot supplies the field list
 * and the validation message, while the drafts hold the working values that the inputs, checkboxes
 * and counts are drawn from. Edits are not applied here: typing, toggling and pressing return
 * messages, which the tests compare.
 */
#include <gtest/gtest.h>

#include <string>

#include "channels_fixture.hpp"
#include "desktop/views/pages.hpp"

namespace binding_editor_test {

using desktop::ChannelFieldKind;
using desktop::ChannelFieldSpec;
using desktop::DesktopMessage;
using desktop::views::Element;
using ui::testing::find_input;
using ui::testing::has_text;
using ui::testing::press;

class BindingEditor : public test_support::ChannelsFixture {
protected:
    BindingEditor() {
        desktop::ChannelBindingSummary qq = test_support::channel_binding("qq-main", "qq", "needs_setup", "main");
        // The last value of a field says whether it is required. Three of the four are, so the
        // counts below are out of 3 and the sandbox toggle never appears among missing fields.
        qq.fields = {{"app_id", "App ID", ChannelFieldKind::Text, true},
                     {"app_secret", "App Secret", ChannelFieldKind::Text, true},
                     {"sandbox", "Sandbox", ChannelFieldKind::Checkbox, false},
                     {"verified", "Verified", ChannelFieldKind::Checkbox, true}};
        qq.validation_message = "QQ requires app_id and app_secret.";
        snapshot.context.channel_bindings = {qq, test_support::channel_binding("bare", "custom", "ready", "main")};
    }

    // Sets only the id of the open binding; a test that needs field values puts them into the
    // drafts itself.
    desktop::DesktopApp opened(std::string id) const {
        desktop::DesktopApp a = app();
        a.drafts.channel_binding_id = std::move(id);
        return a;
    }

    static Element view(const desktop::DesktopApp& a) {
        return desktop::views::view_binding_editor(a, desktop::views::ViewContext{});
    }
};

TEST_F(BindingEditor, NothingOpenShowsOnlyTheIntro) {
    // A blank id and an id that no binding has are treated alike.
    for (std::string id : {"", "gone"}) {
        const Element tree = view(opened(id));
        EXPECT_TRUE(has_text(tree, "Binding editor"));
        EXPECT_FALSE(has_text(tree, "Route setup"));
    }
}

TEST_F(BindingEditor, WorkingCopyDrivesCountsControlsAndMissingLabels) {
    desktop::DesktopApp a = opened("qq-main");
    a.drafts.channel_agent_profile = "ops ";
    // The trailing space must survive into the view. Among the required fields, app_id holds only
    // blanks and counts as missing, while the text "True" and the boolean true count as filled,
    // which gives 2/3.
    a.drafts.channel_field_values = {{"app_id", std::string("   ")},
                                     {"sandbox", std::string("True")},
                                     {"verified", std::string("True")},
                                     {"app_secret", true}};
    Element tree = view(a);
    EXPECT_TRUE(has_text(tree, "ops "));
    EXPECT_TRUE(has_text(tree, "2/3"));
    EXPECT_TRUE(has_text(tree, "App ID"));
    EXPECT_TRUE(has_text(tree, "QQ requires app_id and app_secret."));
    EXPECT_FALSE(ui::testing::find_checkbox(tree, "Sandbox")->props.checked) << "only the exact text true checks";
    // A boolean stored for a text field is shown as its word.
    EXPECT_EQ(find_input(tree, "App Secret")->props.value, "true");
    // Both inputs have the kind Text, yet only the secret is masked, so masking does not follow
    // from the field kind.
    EXPECT_TRUE(find_input(tree, "App Secret")->props.secure);
    EXPECT_FALSE(find_input(tree, "App ID")->props.secure);
    EXPECT_EQ(ui::testing::type_into(tree, "App ID", "123"), DesktopMessage(desktop::UpdateChannelField{"app_id", "123"}));
    // "True" fills the field but does not check the box, so toggling it sends true.
    EXPECT_EQ(ui::testing::toggle(tree, "Verified"), DesktopMessage(desktop::ToggleChannelField{"verified", true}));
    EXPECT_EQ(ui::testing::type_into(tree, "Agent profile", "x"), DesktopMessage(desktop::UpdateChannelAgentProfile{"x"}));
    EXPECT_TRUE(has_text(tree, "Required for this route to become ready."));
    EXPECT_TRUE(has_text(tree, "Optional toggle for this binding."));
    EXPECT_TRUE(has_text(tree, "Required toggle for this route."));

    // With no values at all, the missing labels are joined in field order, and the optional
    // Sandbox is left out.
    a.drafts.channel_field_values.clear();
    tree = view(a);
    EXPECT_TRUE(has_text(tree, "0/3"));
    EXPECT_TRUE(has_text(tree, "App ID · App Secret · Verified"));
    // Save and reset carry no binding id, so they refer to whichever binding is open.
    EXPECT_EQ(press(tree, "Save binding"), DesktopMessage(desktop::SaveChannelBinding{}));
    EXPECT_EQ(press(tree, "Reset draft"), DesktopMessage(desktop::ResetChannelBinding{}));
    EXPECT_EQ(press(tree, "Project settings"), DesktopMessage(desktop::OpenPath{"/work/project/.kivo/settings.json"}));
}

TEST_F(BindingEditor, BindingWithoutFieldsAndChineseTexts) {
    // This binding has no fields, so 0/0 must read as nothing missing.
    desktop::DesktopApp a = opened("bare");
    Element tree = view(a);
    EXPECT_TRUE(has_text(tree, "0/0"));
    EXPECT_TRUE(has_text(tree, "No required fields missing"));
    EXPECT_TRUE(has_text(tree, "No blocking setup issue"));
    a.drafts.language_draft = "zh";
    tree = view(a);
    EXPECT_TRUE(has_text(tree, "路由设置"));
    EXPECT_TRUE(has_text(tree, "当前没有缺失的必填项"));
    // The input is still found by its English label, which stays the same in Chinese.
    EXPECT_NE(find_input(tree, "Agent profile"), nullptr);
    // The expected message is the opposite of the current draft, so the check does not depend on
    // its starting value.
    EXPECT_EQ(ui::testing::toggle(tree, "启用这个渠道"), DesktopMessage(desktop::ToggleChannelEnabled{!a.drafts.channel_enabled}));
}

}  // namespace binding_editor_test
