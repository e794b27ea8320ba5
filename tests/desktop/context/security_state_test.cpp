/*
 * Checks the security state built from the global settings file and the files in the agent folder:
 * defaults, extension decisions, and the gateway's preset, diagnostics and health. Most gateway
 * tests pass a desktopSecurity object to gateway(), which stores it as the global settings and
 * loads the state from disk. Health follows from the diagnostics: some only advise, some make the
 * setup invalid, and for a custom URL a TCP probe also counts. Probes go to a real loopback
 * listener or a closed port, except in the last test, which swaps in a recording function.
 */
#include <fmt/format.h>

#include "context_fixture.hpp"
#include "desktop/context/security_state.hpp"
#include "support/tcp_listener.hpp"

namespace desktop::testing {
namespace {

class SecurityStateTest : public ContextTest {
protected:
    SecurityState load() const { return load_security_state(global_settings(), env()); }
    // Overwrites the global settings with just this desktopSecurity object, so nothing carries
    // over from an earlier call. The argument is inserted as it is; braces inside it are not read
    // as format fields.
    GatewayAccessState gateway(std::string_view desktop_security) {
        put_global(fmt::format(R"({{"desktopSecurity": {}}})", desktop_security));
        return load().gateway;
    }
    static constexpr std::string_view kTokenMissing = "Gateway token is missing. Save the setup to generate one.";
    static constexpr std::string_view kUnreachable = "Custom gateway endpoint could not be reached from the desktop.";
};

TEST_F(SecurityStateTest, MissingSettingsGiveTheDefaults) {
    const auto state = load();
    EXPECT_EQ(state.profile, "permissive");
    EXPECT_FALSE(state.default_permissive);
    EXPECT_FALSE(state.allow_dangerous);
    EXPECT_EQ(state.machine_preset, "primary");
    EXPECT_EQ(state.destructive_exec_policy, "confirm");
    EXPECT_EQ(state.sandbox_mode, "workspace_write");
    EXPECT_FALSE(state.browser_automation);
    EXPECT_TRUE(state.conflict_guard);
    EXPECT_TRUE(state.scoped_directories.empty());
    EXPECT_EQ(state.auth_provider_count, 0u);
    // The paths are filled in even though no file has been written there.
    EXPECT_EQ(state.permissions_path, (agent() / "extension-permissions.json").string());
    EXPECT_EQ(state.diagnostics_path, agent().string());
    const auto& g = state.gateway;
    EXPECT_EQ(g.preset, GatewayPreset::Disabled);
    EXPECT_EQ(g.bind, "direct");
    EXPECT_EQ(g.auth_mode, "token");
    EXPECT_EQ(g.auth_token, std::nullopt);
    EXPECT_FALSE(g.allow_tailscale);
    EXPECT_EQ(g.tailscale_mode, "serve");
    EXPECT_EQ(g.trusted_proxies, std::vector<std::string>{"127.0.0.1"});
    EXPECT_EQ(g.custom_url, "");
    EXPECT_EQ(g.effective_endpoint, "Direct provider access");
    EXPECT_EQ(g.diagnostics, std::vector<std::string>{"Gateway is disabled. Provider traffic stays direct."});
    EXPECT_EQ(g.health, GatewayHealth::Disabled);
    EXPECT_EQ(g.checked_at_ms, now);
}

TEST_F(SecurityStateTest, OnlyCamelCaseKeysOfTheRightTypeAreRead) {
    // Each value has a rival that must lose. The snake_case spellings carry opposite values and
    // are ignored, so sandbox_mode stays "full_access" and the preset stays "primary". "yes" is no
    // boolean, so defaultPermissive falls back to false. In the directory list the number is
    // dropped, but the empty string is kept.
    put_global(R"({"extensionPolicy": {"profile": "strict", "allowDangerous": true, "allow_dangerous": false,
                                       "defaultPermissive": "yes"},
                   "desktopSecurity": {"sandboxMode": "full_access", "sandbox_mode": "read_only",
                                       "browserAutomation": true, "conflictGuard": false,
                                       "scopedDirectories": ["", "/srv/work", 5]},
                   "desktop_security": {"machinePreset": "secondary"}})");
    put_agent("auth.json", R"({"openai": {"type": "api_key", "key": "k"}, "x": {}})");
    const auto state = load();
    EXPECT_EQ(state.profile, "strict");
    EXPECT_TRUE(state.allow_dangerous);
    EXPECT_FALSE(state.default_permissive);
    EXPECT_EQ(state.sandbox_mode, "full_access");
    EXPECT_EQ(state.machine_preset, "primary");
    EXPECT_TRUE(state.browser_automation);
    EXPECT_FALSE(state.conflict_guard);
    EXPECT_EQ(state.scoped_directories, (std::vector<std::string>{"", "/srv/work"}));
    // Entries are counted, not usable keys: the empty object "x" counts as well.
    EXPECT_EQ(state.auth_provider_count, 2u);
}

TEST_F(SecurityStateTest, DecisionsAreDeduplicatedAndSorted) {
    // The pair alpha/fs occurs twice and the later entry wins, so four records become three rows,
    // with allow = true from "t4" in place of false from "t2".
    put_agent("extension-permissions.json", R"({"version": 1, "decisions": {
        "zeta": [{"capability": "net", "allow": true, "decided_at": "t1"}],
        "alpha": [{"capability": "fs", "allow": false, "decided_at": "t2"},
                  {"capability": "exec", "allow": true, "decided_at": "t3"},
                  {"capability": "fs", "allow": true, "decided_at": "t4"}]}})");
    const auto rows = load().permission_decisions;
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].extension_id, "alpha");
    EXPECT_EQ(rows[1].extension_id, "alpha");
    EXPECT_EQ(rows[2].extension_id, "zeta");
    // Only the order of the extensions is pinned here; the two alpha rows may come in either
    // order, so the fs row is picked out first.
    auto fs_row = rows[0].capability == "fs" ? rows[0] : rows[1];
    EXPECT_EQ(fs_row.capability, "fs");
    EXPECT_TRUE(fs_row.allow);
    EXPECT_EQ(fs_row.decided_at, "t4");

    // The record itself is well formed, so it is version 2 alone that makes the list empty. A file
    // that does not parse gives the same empty list and no failure.
    put_agent("extension-permissions.json", R"({"version": 2, "decisions": {"a": [{"capability": "fs",
        "allow": true, "decided_at": "t"}]}})");
    EXPECT_TRUE(load().permission_decisions.empty());
    put_agent("extension-permissions.json", "{broken");
    EXPECT_TRUE(load().permission_decisions.empty());
}

TEST_F(SecurityStateTest, PresetTable) {
    struct Case {
        std::string_view security;
        GatewayPreset preset;
    };
    // A preset inside "gateway" wins over gatewayMode: "serve" gives Tailscale, and "off" disables
    // despite "loopback". Names are trimmed, case is ignored and aliases are accepted. Without a
    // preset the mode decides, but by a different set of words: "loopback" means LocalOnly,
    // whereas "local_only" is not recognised and gives Disabled, or Custom once a gatewayURL is
    // present. The mode "custom" needs that gatewayURL; a customUrl within "gateway" does not
    // select it.
    const Case cases[] = {
        {R"({"gateway": {"preset": "  LOCAL_ONLY "}})", GatewayPreset::LocalOnly},
        {R"({"gateway": {"preset": "serve"}, "gatewayMode": "tailscale"})", GatewayPreset::Tailscale},
        {R"({"gateway": {"preset": "advanced"}})", GatewayPreset::Custom},
        {R"({"gateway": {"preset": "off"}, "gatewayMode": "loopback"})", GatewayPreset::Disabled},
        {R"({"gatewayMode": "local_only"})", GatewayPreset::Disabled},
        {R"({"gatewayMode": "local_only", "gatewayURL": " http://h "})", GatewayPreset::Custom},
        {R"({"gatewayMode": " Loopback "})", GatewayPreset::LocalOnly},
        {R"({"gatewayMode": "custom", "gateway": {"customUrl": "http://h"}})", GatewayPreset::Disabled},
        {R"({"gatewayMode": "serve", "gateway": {}})", GatewayPreset::Tailscale},
    };
    for (const auto& c : cases) EXPECT_EQ(gateway(c.security).preset, c.preset) << c.security;
}

TEST_F(SecurityStateTest, LoopbackAndTailscaleHealth) {
    // This setup meets all the loopback conditions, so the list of diagnostics is empty. The token
    // loses its surrounding blanks.
    const auto complete = gateway(R"({"gateway": {"preset": "local", "bind": "loopback", "auth": {"mode": "token",
        "token": " t "}, "trustedProxies": ["127.0.0.1"]}})");
    EXPECT_TRUE(complete.diagnostics.empty());
    EXPECT_EQ(complete.health, GatewayHealth::PolicyReady);
    EXPECT_EQ(complete.auth_token, "t");
    EXPECT_EQ(complete.effective_endpoint, "Loopback only · local desktop access");

    // Three shortcomings that only advise, so health stays PolicyReady. The bind value is compared
    // with its leading blank and therefore does not count as loopback, while the proxy address is
    // trimmed. The number 7 is dropped, leaving a list without 127.0.0.1.
    const auto notices = gateway(R"({"gateway": {"preset": "local", "bind": " loopback", "auth": {"mode": "basic",
        "token": "t"}, "trustedProxies": ["  10.0.0.1  ", 7]}})");
    EXPECT_EQ(notices.trusted_proxies, std::vector<std::string>{"10.0.0.1"});
    EXPECT_EQ(notices.diagnostics, (std::vector<std::string>{"Only loopback bind is considered beginner-safe.",
                                                             "Token auth is recommended for gateway access.",
                                                             "Trusted proxies should include 127.0.0.1."}));
    EXPECT_EQ(notices.health, GatewayHealth::PolicyReady);

    // Once blanks and non-strings are gone nothing is left, and the default proxy list takes over,
    // so there is no proxy notice. The missing token is what makes the setup Invalid.
    const auto blank_proxies = gateway(R"({"gateway": {"preset": "local", "trustedProxies": ["  ", 3]}})");
    EXPECT_EQ(blank_proxies.trusted_proxies, std::vector<std::string>{"127.0.0.1"});
    EXPECT_EQ(blank_proxies.diagnostics, std::vector<std::string>{std::string(kTokenMissing)});
    EXPECT_EQ(blank_proxies.health, GatewayHealth::Invalid);

    // The preset alone switches allow_tailscale on, as no allowTailscale key is given. A mode
    // other than "serve" is merely advised against.
    const auto tailscale = gateway(R"({"gateway": {"preset": "remote_tailscale", "auth": {"token": "t"},
        "tailscaleMode": "funnel"}})");
    EXPECT_TRUE(tailscale.allow_tailscale);
    EXPECT_EQ(tailscale.diagnostics, std::vector<std::string>{"Tailscale preset expects tailscaleMode = serve."});
    EXPECT_EQ(tailscale.health, GatewayHealth::PolicyReady);
    EXPECT_EQ(tailscale.effective_endpoint, "Tailscale serve · controlled remote access");

    // An explicit false overrides what the preset implies, and unlike the wrong mode it makes the
    // setup Invalid.
    const auto refused = gateway(R"({"gateway": {"preset": "tailscale", "allowTailscale": false,
        "auth": {"token": "t"}}})");
    EXPECT_EQ(refused.diagnostics, std::vector<std::string>{"Tailscale preset requires allowTailscale = true."});
    EXPECT_EQ(refused.health, GatewayHealth::Invalid);
}

TEST_F(SecurityStateTest, ACustomUrlIsProbedOverTcp) {
    // Must stay alive across the gateway() call below, which connects to its port while loading.
    test_support::LoopbackListener listener;
    const auto open_url = fmt::format("http://127.0.0.1:{}", listener.port());
    // The inner format writes the URL into the JSON, and gateway() then wraps the finished text.
    // Each literal brace is doubled once only, for this inner call.
    const auto open = gateway(fmt::format(R"({{"gatewayMode": "direct", "gatewayURL": "{}",
        "gateway": {{"preset": "custom", "auth": {{"token": "t"}}}}}})", open_url));
    EXPECT_EQ(open.preset, GatewayPreset::Custom);
    EXPECT_EQ(open.bind, "loopback");
    EXPECT_EQ(open.custom_url, open_url);
    EXPECT_EQ(open.effective_endpoint, open_url);
    EXPECT_TRUE(open.diagnostics.empty());
    EXPECT_EQ(open.health, GatewayHealth::Reachable);

    const auto closed_url = fmt::format("http://127.0.0.1:{}", test_support::closed_loopback_port());
    // There is no "gateway" object here: the gatewayURL alone selects Custom, even with the mode
    // "direct". The missing token does not cut the check short, as the closed port is reported
    // too, and the token problem decides the health.
    const auto closed = gateway(fmt::format(R"({{"gatewayMode": "direct", "gatewayURL": "{}"}})", closed_url));
    EXPECT_EQ(closed.preset, GatewayPreset::Custom);
    EXPECT_EQ(closed.effective_endpoint, closed_url);
    EXPECT_EQ(closed.diagnostics, (std::vector<std::string>{std::string(kTokenMissing), std::string(kUnreachable)}));
    EXPECT_EQ(closed.health, GatewayHealth::Invalid);

    // With a token present, the unreachable endpoint is the only problem. That gives
    // NeedsAttention, a milder result than the Invalid above. The blanks around the URL are
    // removed before it is used.
    const auto attention = gateway(fmt::format(R"({{"gateway": {{"preset": "custom", "customUrl": " {} ",
        "auth": {{"token": "t"}}}}}})", closed_url));
    EXPECT_EQ(attention.custom_url, closed_url);
    EXPECT_EQ(attention.diagnostics, std::vector<std::string>{std::string(kUnreachable)});
    EXPECT_EQ(attention.health, GatewayHealth::NeedsAttention);
}

TEST_F(SecurityStateTest, CustomUrlProblems) {
    struct Case {
        std::string_view url;
        std::string_view diagnostic;
    };
    // The token is supplied each time, so the URL is the only cause. "gateway.local:8080" parses
    // with "gateway.local" as its scheme and is therefore refused for the scheme, not as
    // malformed. 70000 lies above 65535, the highest port.
    const Case cases[] = {
        {"", "Custom gateway mode requires a full endpoint URL."},
        {"ftp://files.example", "Custom gateway URL must use http or https."},
        {"http://", "Custom gateway URL is invalid: empty host"},
        {"gateway.local:8080", "Custom gateway URL must use http or https."},
        {"not a url", "Custom gateway URL is invalid: relative URL without a base"},
        {"http://h:70000", "Custom gateway URL is invalid: invalid port number"},
    };
    for (const auto& c : cases) {
        const auto g = gateway(fmt::format(R"({{"gateway": {{"preset": "custom", "customUrl": "{}",
            "auth": {{"token": "t"}}}}}})", c.url));
        // Comparing the whole list also shows that no "could not be reached" message is added to a
        // URL that was already rejected.
        EXPECT_EQ(g.diagnostics, std::vector<std::string>{std::string(c.diagnostic)}) << c.url;
        EXPECT_EQ(g.health, GatewayHealth::Invalid) << c.url;
    }
}

TEST_F(SecurityStateTest, AProbeUsesTheDefaultPortOfTheScheme) {
    // Declared before the environment whose probe refers to it, so it outlives that function.
    std::vector<std::pair<std::string, std::uint16_t>> asked;
    auto e = env();
    // Stands in for the network: it records host and port, checks the 250 ms budget and reports
    // success, so the example hosts are never contacted.
    e.tcp_probe = [&](std::string_view host, std::uint16_t port, std::chrono::milliseconds timeout) {
        asked.emplace_back(std::string(host), port);
        EXPECT_EQ(timeout, std::chrono::milliseconds(250));
        return true;
    };
    // A URL without a port gets 443 for https and 80 for http, while 8080 is taken from the URL.
    // The host arrives in lower case, and an IPv6 address keeps its brackets.
    for (std::string_view url : {"https://GW.example/x", "http://gw.example", "http://[::1]:8080/", "https://h:443"}) {
        auto parsed = parse_web_url(url);
        ASSERT_TRUE(parsed) << url;
        EXPECT_TRUE(probe_tcp_endpoint(*parsed, e));
    }
    EXPECT_EQ(asked, (std::vector<std::pair<std::string, std::uint16_t>>{
                         {"gw.example", 443}, {"gw.example", 80}, {"[::1]", 8080}, {"h", 443}}));
}

}  // namespace
}  // namespace desktop::testing
