/*
 * Checks the inspector that describes the one open route: its target lane, delivery posture,
 * required fields and current blocker. The make helper puts bindings into a chat snapshot and
 * returns a fresh app, with or without credentials, and view renders whatever the app member holds
 * at that moment. Tests therefore either replace app or edit its drafts, then render again. A
 * replaced app loses earlier draft edits, so the language or the open binding must be set after
 * make.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chat_fixture.hpp"
#include "desktop/views/pages.hpp"
#include "support/kivo_tree.hpp"
#include "ui/testing.hpp"

namespace desktop::views {
namespace route_inspector_test {

using namespace test_support;
using ui::testing::all_of;
using ui::testing::find_button;
using ui::testing::has_text;
using ui::testing::press;
using M = DesktopMessage;

// The argument order differs from the struct's: required comes before kind here, so that a plain
// text field can leave the kind out.
ChannelFieldSpec field(std::string id, std::string label, bool required,
                       ChannelFieldKind kind = ChannelFieldKind::Text) {
    return ChannelFieldSpec{std::move(id), std::move(label), kind, required};
}

// Leaves fields, config and the validation message at their defaults, so a plain binding has no
// required setup and no blocker unless a test adds them.
ChannelBindingSummary binding(std::string id, std::string status, bool enabled, std::string lane) {
    ChannelBindingSummary b;
    b.id = std::move(id);
    b.name = "Telegram";
    b.platform = "telegram";
    b.enabled = enabled;
    b.agent_profile = std::move(lane);
    b.runtime_support = "Gateway relay";
    b.status = std::move(status);
    return b;
}

// The texts of the tone badges (success and warning), in order.
std::vector<std::string> badges(const Element& tree) {
    std::vector<std::string> out;
    // Containers without a style or with another style are skipped. The status pill is not among
    // the results, which is why tests look for its text separately with has_text.
    for (const ui::Container<M>* c : all_of<ui::Container<M>>(tree)) {
        if (!c->props.style || !std::holds_alternative<ui::ToneBadgeStyle>(*c->props.style)) continue;
        for (const std::string& text : ui::testing::texts(*c->content)) out.push_back(text);
    }
    return out;
}

// The selection comes with the app that chat_app returns: tests that never set channel_binding_id
// still see their binding, although an empty id shows only the intro.
class RouteInspector : public KivoTree {
protected:
    // With keyed set to false the main lane has no credentials and reports an auth gap, provided
    // its provider and model are complete.
    DesktopApp make(std::vector<ChannelBindingSummary> bindings, bool keyed = true) {
        DesktopSnapshot s = chat_snapshot();
        s.context.channel_bindings = std::move(bindings);
        s.context.project_settings_path = "/work/p/.kivo/settings.json";
        return chat_app(std::move(s), keyed);
    }
    // Built through make before the test body runs. That works because make touches no member of
    // the fixture.
    DesktopApp app = make({binding("tg", "ready", true, "main")});
    Element view() const { return view_route_inspector(app, ViewContext{}); }
};

TEST_F(RouteInspector, WithoutASelectedBindingOnlyTheIntro) {
    // Ids are compared exactly: neither the other case of "TG" nor the trailing space of "tg "
    // finds the binding tg. The panel then offers no buttons either.
    for (const std::string id : {"", "removed", "TG", "tg "}) {
        app.drafts.channel_binding_id = id;
        const Element tree = view();
        EXPECT_TRUE(has_text(tree, "Selected route")) << id;
        EXPECT_TRUE(has_text(tree, "Select a route to inspect its lane target, delivery posture, and setup debt."));
        EXPECT_FALSE(has_text(tree, "Target / posture / blocker"));
        EXPECT_TRUE(all_of<ui::Button<M>>(tree).empty());
    }
    app = make({});
    EXPECT_TRUE(has_text(view(), "Select a route to inspect its lane target, delivery posture, and setup debt."));
}

TEST_F(RouteInspector, ReadyRoute) {
    const Element tree = view();
    EXPECT_TRUE(has_text(tree, "Target / posture / blocker"));
    EXPECT_TRUE(has_text(tree, "telegram"));
    EXPECT_TRUE(has_text(tree, "Telegram"));
    EXPECT_TRUE(has_text(tree, "Main · openai / gpt-5"));
    EXPECT_TRUE(has_text(tree, "The route and its target lane are both ready for full ingress."));
    EXPECT_TRUE(has_text(tree, "No required fields"));
    EXPECT_TRUE(has_text(tree, "Gateway relay"));
    EXPECT_TRUE(has_text(tree, "No blocking validation issue"));
    EXPECT_EQ(badges(tree), (std::vector<std::string>{"Enabled", "Lane ready"}));
    EXPECT_TRUE(has_text(tree, "Ready")) << "the status pill";
}

// One sentence is chosen by the first rule that applies: disabled, missing lane, lane gaps, then
// the status. The lane badge is worked out separately, so a disabled route to ghost shows the
// disabled sentence next to "Lane missing". Statuses are matched with their case, so "Ready" and
// the empty status both end in the blocked sentence.
TEST_F(RouteInspector, DeliveryPostureLadder) {
    struct Case {
        std::string status;
        bool enabled;
        std::string lane;
        bool keyed;
        std::string sentence;
        std::string lane_badge;
    };
    const std::string disabled = "This route is disabled. It stays visible for planning but does not receive live traffic.";
    const std::string blocked = "The route is still blocked by setup or validation.";
    const std::vector<Case> cases = {
        {"ready", false, "main", true, disabled, "Lane ready"},
        {"disabled", false, "ghost", true, disabled, "Lane missing"},
        {"ready", true, "ghost", true,
         "The binding has no valid target lane. Reattach ownership before enabling delivery.", "Lane missing"},
        {"ready", true, "main", false,
         "The target lane still lacks credentials, so this route cannot be treated as deployable.", "Auth gap"},
        {"partial", true, "main", true,
         "The route is partially configured. Treat it as experimental until delivery semantics are complete.",
         "Lane ready"},
        {"send_only", true, "main", true,
         "This route can deliver outward but does not yet qualify as full two-way ingress.", "Lane ready"},
        {"needs_setup", true, "main", true, blocked, "Lane ready"},
        {"Ready", true, "main", true, blocked, "Lane ready"},
        {"", true, "main", true, blocked, "Lane ready"},
    };
    for (const Case& c : cases) {
        // Names the row in a failure message, since the checks below carry no text of their own.
        SCOPED_TRACE(c.status + "|" + c.lane);
        app = make({binding("tg", c.status, c.enabled, c.lane)}, c.keyed);
        const Element tree = view();
        EXPECT_TRUE(has_text(tree, c.sentence));
        EXPECT_EQ(badges(tree), (std::vector<std::string>{c.enabled ? "Enabled" : "Disabled", c.lane_badge}));
        // The hint has to be absent in the other rows too, so both outcomes are compared.
        EXPECT_EQ(has_text(tree, "Missing lane target"), c.lane == "ghost");
    }
}

// A lane that follows the defaults uses the edited default model, trimmed, before the saved one.
// An incomplete route is reported ahead of missing credentials: this second app has no key, yet
// both lanes show "Route gap".
TEST_F(RouteInspector, RouteGapFollowsTheEditedDefaults) {
    app = make({binding("tg", "ready", true, "main")});
    app.drafts.model_draft = "  gpt-5-mini ";
    EXPECT_TRUE(has_text(view(), "Main · openai / gpt-5-mini")) << "the edited default model comes first";

    DesktopSnapshot s = chat_snapshot();
    // Two different causes of a gap: main follows defaults without a model, while ops overrides
    // them with a provider of spaces only, which counts as empty even though its model is set.
    s.context.defaults.default_model = "";
    s.context.agent_profiles[1].mode_id = "override";
    s.context.agent_profiles[1].provider = "   ";
    s.context.agent_profiles[1].model = "gpt-5";
    s.context.channel_bindings = {binding("a", "ready", true, "main"), binding("b", "ready", true, "ops")};
    app = chat_app(std::move(s), false);
    for (const std::string id : {"a", "b"}) {
        app.drafts.channel_binding_id = id;
        const Element tree = view();
        EXPECT_TRUE(has_text(tree, "The target lane still has an incomplete provider or model route.")) << id;
        EXPECT_EQ(badges(tree), (std::vector<std::string>{"Enabled", "Route gap"})) << "never an auth gap";
        EXPECT_TRUE(has_text(tree, (id == "a" ? "Main" : "Operator") + std::string(" · Not configured")));
    }
    app.drafts.channel_binding_id = "a";
    // The draft completes the route of main with the default provider. Only now does the missing
    // key matter, so the badge moves from "Route gap" to "Auth gap".
    app.drafts.model_draft = "gpt-5";
    EXPECT_EQ(badges(view()), (std::vector<std::string>{"Enabled", "Auth gap"})) << "resolved by the edited model";
}

TEST_F(RouteInspector, RequiredSetupAndBlocker) {
    ChannelBindingSummary b = binding("tg", "needs_setup", true, "main");
    // Four of the five fields are required. The token and the secret are filled; the chat id holds
    // only white space and the checkbox is false, so both are missing and the count is 2/4.
    b.fields = {field("token", "Bot token", true), field("chat", "Chat id", true), field("note", "Note", false),
                field("secret", "Secret", true), field("push", "Push only", true, ChannelFieldKind::Checkbox)};
    b.config = {{"token", ChannelFieldValue{std::string("abc")}}, {"chat", ChannelFieldValue{std::string("  \t")}},
                {"secret", ChannelFieldValue{std::string("s")}}, {"push", ChannelFieldValue{false}}};
    b.validation_message = "Chat id is required";
    app = make({b});
    Element tree = view();
    EXPECT_TRUE(has_text(tree, "2/4 required fields ready"));
    EXPECT_TRUE(has_text(tree, "Chat id · Push only")) << "missing labels win over the validation message";

    // Dropping the last field removes push from the required ones, and its value left in config
    // counts for nothing: token and secret out of three give 2/3, not 3/3.
    b.config["push"] = ChannelFieldValue{true};
    b.fields.pop_back();
    app = make({b});
    tree = view();
    EXPECT_TRUE(has_text(tree, "2/3 required fields ready"));
    EXPECT_TRUE(has_text(tree, "Chat id"));

    // With no required field left, no label can be missing, and the blocker falls back to the
    // validation message.
    b.fields = {field("note", "Note", false)};
    app = make({b});
    tree = view();
    EXPECT_TRUE(has_text(tree, "No required fields"));
    EXPECT_TRUE(has_text(tree, "Chat id is required"));
}

TEST_F(RouteInspector, Buttons) {
    Element tree = view();
    EXPECT_EQ(press(tree, "Agents"), M(SelectTab{Tab::Agents}));
    EXPECT_EQ(press(tree, "Security"), M(SelectTab{Tab::Security}));
    EXPECT_EQ(press(tree, "Project settings"), M(OpenPath{"/work/p/.kivo/settings.json"}));
    EXPECT_EQ(press(tree, "Refresh"), M(RequestRefresh{}));
    app.refreshing = true;
    tree = view();
    // Finding the button shows that it is still there under its new label; the press below then
    // yields no message.
    EXPECT_TRUE(find_button(tree, "Refreshing..."));
    EXPECT_FALSE(press(tree, "Refreshing..."));
}

// The token has no config entry and counts as missing, giving 0/1. The lane's missing key decides
// the sentence ahead of the send-only status. Field labels such as "Bot token" come from the
// binding and stay untranslated.
TEST_F(RouteInspector, Chinese) {
    ChannelBindingSummary b = binding("tg", "send_only", true, "main");
    b.fields = {field("token", "Bot token", true)};
    app = make({b}, false);
    app.drafts.language_draft = "zh";
    Element tree = view();
    for (const char* text : {"当前路由", "目标 / 姿态 / 阻塞", "绑定", "目标分工", "交付姿态", "必填配置", "运行时转交",
                             "当前阻塞", "仅发送", "0/1 个必填字段已就绪", "Bot token",
                             "目标分工仍缺少凭证，因此这条路由还不能算作可部署入口。"}) {
        EXPECT_TRUE(has_text(tree, text)) << text;
    }
    EXPECT_EQ(badges(tree), (std::vector<std::string>{"已启用", "鉴权缺口"}));
    for (const char* label : {"分工", "安全", "项目设置", "刷新"}) EXPECT_TRUE(find_button(tree, label)) << label;

    // An unknown status is shown as it stands. The missing lane appears in the badge and the
    // target, but is not listed as a blocker.
    b = binding("tg", "odd_state", false, "ghost");
    app = make({b});
    app.drafts.language_draft = "zh";
    tree = view();
    for (const char* text : {"odd_state", "缺少目标分工", "当前没有必填字段", "当前没有阻塞问题",
                             "这条路由当前已关闭。它会继续保留在桌面中做规划用途，但不会接收实时流量。"}) {
        EXPECT_TRUE(has_text(tree, text)) << text;
    }
    EXPECT_EQ(badges(tree), (std::vector<std::string>{"已关闭", "分工缺失"}));
    app.drafts.channel_binding_id = "";
    EXPECT_TRUE(has_text(view(), "选择一条路由后，这里会显示它的目标分工、交付姿态和配置债务。"));
}

}  // namespace route_inspector_test
}  // namespace desktop::views
