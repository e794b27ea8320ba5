/*
 * Checks small pure decisions about a lane's route and a channel binding's setup. The route checks
 * combine the default route with a lane's own provider and model, and tell whether the result is
 * unresolved, lacks a key or can be shown as text. Keys are looked up through a probe passed in by
 * the test, so no real credentials matter. The setup checks compare a binding's field specs with
 * its stored config values.
 */
#include "desktop/lanes/lane_checks.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "desktop/lanes/binding_setup.hpp"
#include "support/kivo_tree.hpp"

namespace lane_checks_test {

using desktop::AgentProfileSummary;
using desktop::ChannelBindingSummary;
using desktop::ChannelFieldKind;
using desktop::ChannelFieldSpec;
using desktop::ChannelFieldValue;
using namespace desktop::lanes;

class LaneChecks : public test_support::KivoTree {};

// An absent provider or model (nullopt) and a blank one mean different things to the checks, so
// callers must choose between them deliberately.
AgentProfileSummary lane(std::string mode, std::optional<std::string> provider, std::optional<std::string> model) {
    AgentProfileSummary p;
    p.id = "writer";
    p.mode_id = std::move(mode);
    p.provider = std::move(provider);
    p.model = std::move(model);
    return p;
}

CredentialProbe keys_for(std::set<std::string> providers) {
    // The lambda owns the set, so the probe stays valid after this function returns. The view is
    // turned into a string because the set has no lookup by string_view.
    return [providers = std::move(providers)](std::string_view p) { return providers.contains(std::string(p)); };
}

TEST_F(LaneChecks, ResolutionLadder) {
    // text is expected to be empty exactly when unresolved is true, and an unresolved route is
    // never expected to be an auth gap.
    struct Case {
        const char* what;
        DefaultRoute defaults;
        AgentProfileSummary lane;
        bool unresolved;
        bool auth_gap;
        std::optional<std::string> text;
    };
    const CredentialProbe keys = keys_for({"openai"});
    // Only the exact mode text "override" uses the lane's own fields. With it, an absent field
    // takes the default, while a blank one stays blank and leaves the route unresolved.
    const std::vector<Case> cases = {
        {"follows the defaults", {"openai", "gpt-5"}, lane("follow_main", "anthropic", "x"), false, false, "openai / gpt-5"},
        {"capital Override follows", {"openai", "gpt-5"}, lane("Override", "anthropic", "x"), false, false, "openai / gpt-5"},
        {"dedicated lane, own route without key", {"openai", "gpt-5"}, lane("override", " anthropic ", "claude"), false, true,
         "anthropic / claude"},
        {"absent own provider falls back for that field only", {"openai", "gpt-5"}, lane("override", std::nullopt, "o3"),
         false, false, "openai / o3"},
        {"blank own provider does not fall back", {"openai", "gpt-5"}, lane("override", "  ", "o3"), true, false,
         std::nullopt},
        {"no model anywhere", {"openai", ""}, lane("follow_main", std::nullopt, std::nullopt), true, false, std::nullopt},
        {"no route anywhere is no auth gap", {"", ""}, lane("follow_main", std::nullopt, std::nullopt), true, false,
         std::nullopt},
        {"unknown provider is an auth gap", {"nobody-knows", "m"}, lane("follow_main", std::nullopt, std::nullopt), false,
         true, "nobody-knows / m"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lane_route_unresolved(c.defaults, c.lane), c.unresolved) << c.what;
        EXPECT_EQ(lane_has_auth_gap(c.defaults, c.lane, keys), c.auth_gap) << c.what;
        EXPECT_EQ(lane_route_text(c.defaults, c.lane), c.text) << c.what;
    }
}

TEST_F(LaneChecks, ProbeSeesTheTrimmedEffectiveProvider) {
    std::vector<std::string> asked;
    const CredentialProbe probe = [&](std::string_view p) {
        // Copies the text, since the view need not outlive the call.
        asked.emplace_back(p);
        return true;
    };
    EXPECT_FALSE(lane_has_auth_gap({"openai", "gpt-5"}, lane("override", "  deepseek\t", std::nullopt), probe));
    // Comparing the whole list also proves that the probe is asked once, and never about the
    // default openai.
    EXPECT_EQ(asked, std::vector<std::string>{"deepseek"});
}

TEST_F(LaneChecks, SavedDefaultsAreTrimmed) {
    desktop::DesktopContext context;
    context.defaults.default_provider = " openai ";
    // A tab and a newline are trimmed just like spaces.
    context.defaults.default_model = "\tgpt-5\n";
    EXPECT_EQ(saved_default_route(context), (DefaultRoute{"openai", "gpt-5"}));
}

ChannelFieldSpec spec(std::string id, std::string label, bool required,
                      ChannelFieldKind kind = ChannelFieldKind::Text) {
    return {std::move(id), std::move(label), kind, required};
}

TEST_F(LaneChecks, SetupProgressCountsRequiredFieldsOnly) {
    ChannelBindingSummary b;
    // Four of the five specs are required; the optional nickname stays out of both counts even
    // though it has a value.
    b.fields = {spec("token", "Bot token", true), spec("push", "Push on", true, ChannelFieldKind::Checkbox),
                spec("secret", "Secret", true), spec("nick", "Nickname", false), spec("empty", "", true)};
    b.config = {{"token", ChannelFieldValue(std::string("abc"))},
                {"push", ChannelFieldValue(false)},
                {"secret", ChannelFieldValue(std::string("  \t"))},
                {"nick", ChannelFieldValue(std::string("x"))},
                {"stray", ChannelFieldValue(true)}};
    // Only token is filled. An unticked checkbox, a whitespace-only text and a field without a
    // config entry are missing, listed by label in spec order, even when the label is empty. The
    // stray value has no spec and is ignored.
    EXPECT_EQ(binding_setup_progress(b), (BindingSetupProgress{4, 1, {"Push on", "Secret", ""}}));

    b.config["push"] = ChannelFieldValue(true);
    // Surrounding spaces do not matter as long as something else remains.
    b.config["secret"] = ChannelFieldValue(std::string(" s "));
    b.config["empty"] = ChannelFieldValue(std::string("v"));
    EXPECT_EQ(binding_setup_progress(b), (BindingSetupProgress{4, 4, {}}));
}

TEST_F(LaneChecks, SetupProgressOfABindingWithoutSpecs) {
    ChannelBindingSummary b;
    b.config = {{"token", ChannelFieldValue(std::string("abc"))}};
    // Without specs nothing is required, so a stored value does not count as progress.
    EXPECT_EQ(binding_setup_progress(b), (BindingSetupProgress{0, 0, {}}));
}

}  // namespace lane_checks_test
