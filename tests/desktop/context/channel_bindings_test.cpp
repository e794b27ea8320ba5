#include <fmt/format.h>

#include <algorithm>

#include "context_fixture.hpp"
#include "desktop/context/channel_bindings.hpp"
#include "desktop/context/effective_settings.hpp"

namespace desktop::testing {
namespace {

class ChannelBindings : public ContextTest {
protected:
    std::vector<ChannelBindingSummary> load(std::string_view bindings) {
        put_global(fmt::format(R"({{"bindings": {}}})", bindings));
        return build_channel_bindings(effective_settings(env(), tmp.path(), global_settings(), project_settings()));
    }
    static const ChannelBindingSummary& by_id(const std::vector<ChannelBindingSummary>& rows, std::string_view id) {
        auto it = std::ranges::find(rows, id, &ChannelBindingSummary::id);
        EXPECT_NE(it, rows.end()) << id;
        return *it;
    }
    static ChannelFieldValue text(std::string value) { return ChannelFieldValue{std::move(value)}; }
};

TEST_F(ChannelBindings, DefaultsAloneAreFourDisabledBindingsWithTheirMessages) {
    const auto rows = build_channel_bindings(config::Config{});
    std::vector<std::string> ids;
    for (const auto& row : rows) ids.push_back(row.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"feishu_chat_main", "feishu_push_main", "qq_main", "telegram_main"}));
    for (const auto& row : rows) {
        EXPECT_EQ(row.status, "disabled") << row.id;
        EXPECT_TRUE(row.validation_message) << row.id;
        EXPECT_FALSE(row.enabled) << row.id;
    }
    const auto& qq = rows[2];
    EXPECT_EQ(qq.validation_message, "QQ requires app_id and app_secret.");
    EXPECT_EQ(qq.agent_profile, "implementer");
    EXPECT_EQ(qq.runtime_support, "Partial runtime path");
    EXPECT_EQ(qq.config.size(), 3u);
    EXPECT_EQ(qq.config.at("app_id"), text(""));
    EXPECT_EQ(qq.config.at("sandbox"), ChannelFieldValue{true});
    ASSERT_EQ(qq.fields.size(), 3u);
    EXPECT_EQ(qq.fields[2].kind, ChannelFieldKind::Checkbox);
    EXPECT_EQ(rows[0].validation_message, "Feishu Chat requires app_id and app_secret.");
    EXPECT_EQ(rows[1].validation_message, "Feishu Push requires a webhook URL.");
    EXPECT_EQ(rows[3].validation_message, "Telegram requires a bot token.");
    EXPECT_EQ(rows[3].agent_profile, "main");
}

TEST_F(ChannelBindings, StatusTable) {
    struct Case {
        std::string_view binding;
        std::string_view id;
        std::string_view status;
        std::optional<std::string> message;
    };
    const Case cases[] = {
        {R"({"id": "telegram_main", "enabled": true, "config": {"bot_token": "  tok  "}})", "telegram_main", "ready",
         std::nullopt},
        {R"({"id": "telegram_main", "enabled": true, "config": {"bot_token": "   "}})", "telegram_main", "needs_setup",
         "Telegram requires a bot token."},
        {R"({"id": "telegram_main", "enabled": true, "config": {"bot_token": true}})", "telegram_main", "needs_setup",
         "Telegram requires a bot token."},
        {R"({"id": "telegram_main", "enabled": true, "config": "tok"})", "telegram_main", "needs_setup",
         "Telegram requires a bot token."},
        {R"({"id": "feishu_push_main", "enabled": true, "config": {"webhook_url": "https://h"}})", "feishu_push_main",
         "send_only", std::nullopt},
        {R"({"id": "qq_main", "enabled": true, "config": {"app_id": "a", "app_secret": "s", "sandbox": false}})",
         "qq_main", "partial", std::nullopt},
        {R"({"id": "feishu_chat_main", "enabled": true, "config": {"app_id": "a"}})", "feishu_chat_main",
         "needs_setup", "Feishu Chat requires app_id and app_secret."},
        {R"({"id": "feishu_chat_main", "enabled": false, "config": {"app_id": "a", "app_secret": "s"}})",
         "feishu_chat_main", "disabled", std::nullopt},
        {R"({"id": "mine", "platform": "Telegram", "enabled": true})", "mine", "ready", std::nullopt},
        {R"({"id": "mine", "platform": "slack"})", "mine", "disabled", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto rows = load(fmt::format("[{}]", c.binding));
        const auto& row = by_id(rows, c.id);
        EXPECT_EQ(row.status, c.status) << c.binding;
        EXPECT_EQ(row.validation_message, c.message) << c.binding;
    }
}

TEST_F(ChannelBindings, ASettingsBindingMergesOverItsDefault) {
    auto rows = load(R"([{"id": "telegram_main", "platform": "", "config": {"bot_token": "t"}}])");
    const auto& merged = by_id(rows, "telegram_main");
    EXPECT_EQ(merged.platform, "telegram");
    EXPECT_EQ(merged.config.at("allowed_chat_ids"), text(""));
    EXPECT_EQ(merged.config.at("bot_token"), text("t"));
    EXPECT_EQ(merged.agent_profile, "main");

    rows = load(R"([{"id": "telegram_main", "platform": "qq", "agentProfile": "", "enabled": true,
                     "config": {"app_id": "a", "app_secret": "s"}}])");
    const auto& as_qq = by_id(rows, "telegram_main");
    EXPECT_EQ(as_qq.name, "QQ");
    EXPECT_EQ(as_qq.status, "partial");
    EXPECT_EQ(as_qq.agent_profile, "");  // present, even empty, wins
    EXPECT_TRUE(as_qq.config.contains("bot_token"));

    rows = load(R"([{"id": "telegram_main", "config": "replaced"}])");
    EXPECT_TRUE(by_id(rows, "telegram_main").config.empty());
}

TEST_F(ChannelBindings, CustomBindingsKeepTheLastDuplicateAndShowValuesAsText) {
    const auto rows = load(R"([{"id": "ops", "platform": "webhook", "config": {"n": 1}},
                               {"id": "ops", "platform": "webhook", "agentProfile": "debugger",
                                "config": {"n": 42, "nested": {"a": [1, null]}, "none": null, "s": " x "}}])");
    ASSERT_EQ(rows.size(), 5u);
    const auto& ops = by_id(rows, "ops");
    EXPECT_EQ(ops.name, "Custom");
    EXPECT_EQ(ops.note, "Custom channel configuration.");
    EXPECT_EQ(ops.runtime_support, "Unknown runtime path");
    EXPECT_TRUE(ops.fields.empty());
    EXPECT_EQ(ops.agent_profile, "debugger");
    EXPECT_EQ(ops.config.at("n"), text("42"));
    EXPECT_EQ(ops.config.at("nested"), text(R"({"a":[1,null]})"));
    EXPECT_EQ(ops.config.at("none"), text("null"));
    EXPECT_EQ(ops.config.at("s"), text(" x "));
    EXPECT_EQ(binding_config_value(ops.config, "s"), "x");
    EXPECT_EQ(binding_config_value(ops.config, "missing"), std::nullopt);
    EXPECT_EQ(rows.back().id, "telegram_main");
    EXPECT_EQ(rows[2].id, "ops");
}

}  // namespace
}  // namespace desktop::testing
