/*
 * Checks which provider a lane is routed to and when that route is incomplete or lacks a key. The
 * first suite passes a probe that answers from a fixed set, which keeps the process environment
 * out of the result. The last suite calls the same auth check without a probe, and the answer then
 * comes from the provider's environment variable.
 */
#include "desktop/lanes/route_checks.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "support/kivo_tree.hpp"

namespace desktop::lanes {
namespace {

// The suites run in a scratch working directory with their own agent and sessions folders.
class RouteChecks : public test_support::KivoTree {};

// Pass nullopt to let a field fall back to the default and an empty string to keep it blank; the
// tests rely on the difference.
AgentProfileSummary profile(std::string mode, std::optional<std::string> provider,
                            std::optional<std::string> model) {
    AgentProfileSummary p;
    p.id = "lane";
    p.mode_id = std::move(mode);
    p.provider = std::move(provider);
    p.model = std::move(model);
    return p;
}

DesktopContext context_with(std::string provider, std::string model) {
    DesktopContext c;
    c.defaults.default_provider = std::move(provider);
    c.defaults.default_model = std::move(model);
    return c;
}

CredentialProbe keys_for(std::set<std::string> providers) {
    // Moves the set into the probe, which may then be used after this function returns.
    return [providers = std::move(providers)](std::string_view p) { return providers.contains(std::string(p)); };
}

TEST_F(RouteChecks, RoutedProviderFollowsOverrideOnly) {
    // The spaces stay in the context on purpose: route_provider_id has to trim the default
    // provider itself.
    const auto ctx = context_with(" openai ", "gpt");
    EXPECT_EQ(route_provider_id(ctx.defaults.default_provider, profile("override", std::nullopt, "m")), "openai");
    EXPECT_EQ(route_provider_id(ctx.defaults.default_provider, profile("follow_main", "anthropic", "m")), "openai");
    EXPECT_EQ(route_provider_id(ctx.defaults.default_provider, profile("override", " anthropic ", "m")),
              "anthropic");
    // A blank override provider stays blank.
    EXPECT_EQ(route_provider_id(ctx.defaults.default_provider, profile("override", "  ", "m")), "");
    // The mode is compared with its case, so "Override" follows the default.
    EXPECT_EQ(route_provider_id(ctx.defaults.default_provider, profile("Override", "anthropic", "m")), "openai");
}

TEST_F(RouteChecks, IncompleteRouteHasNoAuthGap) {
    const auto probe = keys_for({"openai"});
    // anthropic has no key in the probe, but the blank model makes the route incomplete, and an
    // incomplete route is not reported as an auth gap.
    const auto blank_model = context_with("anthropic", " ");
    const auto p = profile("follow_main", std::nullopt, std::nullopt);
    EXPECT_TRUE(route_incomplete(blank_model, p));
    EXPECT_TRUE(route_provider_missing(blank_model, p));
    EXPECT_FALSE(route_auth_gap(blank_model, p, probe));

    const auto complete = context_with("anthropic", "claude");
    EXPECT_FALSE(route_incomplete(complete, p));
    EXPECT_TRUE(route_auth_gap(complete, p, probe));
    EXPECT_TRUE(route_lacks_usable_key(complete, p, probe));
    // The absent model falls back to claude, so the route is complete and openai has a key. The
    // empty model in the next check does not fall back.
    EXPECT_FALSE(route_auth_gap(complete, profile("override", "openai", std::nullopt), probe));
    EXPECT_TRUE(route_incomplete(complete, profile("override", "openai", "")));
}

TEST_F(RouteChecks, ProbeGetsTheTrimmedProvider) {
    std::string seen;
    const CredentialProbe probe = [&](std::string_view p) {
        // Assigning to a string keeps a copy, since the view need not outlive the call.
        seen = p;
        return true;
    };
    EXPECT_FALSE(route_auth_gap(context_with("\topenai ", "gpt"), profile("follow_main", {}, {}), probe));
    EXPECT_EQ(seen, "openai");
}

}  // namespace
}  // namespace desktop::lanes

namespace desktop::lanes {
namespace {

class ProcessCredentials : public test_support::KivoTree {
protected:
    // Removes the variable for the length of each test, so a key set on the machine cannot hide
    // the gap.
    test_support::ScopedEnv openai{"OPENAI_API_KEY", std::nullopt};
};

TEST_F(ProcessCredentials, ReadsTheProviderKeyVariable) {
    DesktopContext ctx;
    ctx.defaults.default_provider = "openai";
    ctx.defaults.default_model = "gpt-4o";
    AgentProfileSummary p;
    p.mode_id = "follow_main";
    EXPECT_TRUE(route_auth_gap(ctx, p));
    // Declared inside the test, this is destroyed before the fixture's member, so the two changes
    // to the same variable are undone in reverse order.
    test_support::ScopedEnv key{"OPENAI_API_KEY", "sk-test"};
    EXPECT_FALSE(route_auth_gap(ctx, p));
}

}  // namespace
}  // namespace desktop::lanes
