#include "desktop/control_plane/readiness.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "fixtures.hpp"
#include "support/kivo_tree.hpp"

namespace desktop::control_plane {
namespace {

using namespace cp_test;
using R = ReadinessState;

// Inputs that make every check ready; each case changes a little of it.
struct Inputs {
    DesktopContext context;
    RuntimeStatus runtime;
    DefaultRoute route{" openai ", " gpt-4o "};
    SkillTrustCounts skills{4, 0, 0, 4};
    posture::SecurityPostureAssessment posture;

    std::vector<ReadinessCheck> checks() const {
        return build_readiness({context, runtime, route, skills, posture}, fixed_env());
    }
};

class Readiness : public test_support::KivoTree {
protected:
    Inputs ready() const {
        Inputs in;
        in.context.global_settings_path = (tmp / "agent" / "settings.json").string();
        in.context.project_settings_path = (kivo() / "settings.json").string();
        test_support::write_file(in.context.global_settings_path, "{}");
        test_support::write_file(in.context.project_settings_path, "{}");
        in.context.security.sandbox_mode = "workspace_write";
        in.context.security.gateway.effective_endpoint = "Direct provider access";
        in.runtime.network_state = NetworkState::Online;
        in.runtime.desktop_processes = 1;
        in.posture.drivers = {posture::SecurityRiskDriver::HardenedBaseline};
        return in;
    }
};

TEST_F(Readiness, ReadyBaselineHasSevenChecksInOrder) {
    const auto checks = ready().checks();
    const std::vector<std::string> titles{"Runtime route", "Gateway posture", "Local bridge", "Skills catalog",
                                          "Channel entry", "Safety policy",   "File visibility"};
    const std::vector<Tab> tabs{Tab::Settings, Tab::Security, Tab::Security, Tab::Skills,
                                Tab::Channels, Tab::Security, Tab::Settings};
    ASSERT_EQ(checks.size(), 7u);
    for (std::size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(checks[i].title, titles[i]);
        EXPECT_EQ(checks[i].action_tab, tabs[i]);
        EXPECT_EQ(checks[i].state, R::Ready) << titles[i] << ": " << checks[i].detail;
    }
    EXPECT_EQ(checks[0].detail, "openai / gpt-4o is ready for the default profile");
    EXPECT_EQ(checks[1].detail, "Direct provider access");
    EXPECT_EQ(checks[2].detail, "Disabled until localhost control or web pairing is needed");
    EXPECT_EQ(checks[3].detail, "4 reusable skills are trusted and loaded cleanly");
    EXPECT_EQ(checks[4].detail, "Desktop-only mode is active; external channels stay optional");
    EXPECT_EQ(checks[5].detail, "hardened · hardened baseline · sandbox=workspace_write · gateway=disabled · bridge=disabled");
    EXPECT_EQ(checks[6].detail, "settings.json · settings.json");
}

TEST_F(Readiness, EmptyWorkspaceStillHasSevenChecks) {
    const Inputs in;
    EXPECT_EQ(in.checks().size(), 7u);
}

struct Case {
    const char* name;
    std::size_t check;
    std::function<void(Inputs&)> change;
    std::string detail;  // empty: not checked
    R state;
};

TEST_F(Readiness, DetailsAndStates) {
    using posture::SecurityPostureLevel;
    using posture::SecurityRiskDriver;
    const std::vector<Case> cases{
        {"blank model", 0, [](Inputs& in) { in.route.model = "  "; },
         "Choose a provider, model, and API key before starting new work", R::Blocked},
        {"no key", 0, [](Inputs& in) { in.route.provider = "mistral"; },
         "Choose a provider, model, and API key before starting new work", R::Blocked},
        {"gateway attention", 1,
         [](Inputs& in) { in.context.security.gateway.health = GatewayHealth::NeedsAttention; }, "", R::Attention},
        {"gateway invalid", 1, [](Inputs& in) { in.context.security.gateway.health = GatewayHealth::Invalid; }, "",
         R::Blocked},
        {"endpoint credentials and query are dropped", 1,
         [](Inputs& in) {
             in.context.security.gateway.effective_endpoint = "https://bob:s3cret@gw.example.com:8443/v1?token=abc#x";
         },
         "https://gw.example.com:8443/v1", R::Ready},
        {"bridge running", 2,
         [](Inputs& in) {
             in.context.local_bridge = {true, 7421, "", "", std::nullopt, {}};
             in.runtime.bridge_processes = 1;
         },
         "http://127.0.0.1:7421 · local only", R::Ready},
        {"bridge paired", 2,
         [](Inputs& in) {
             in.context.local_bridge = {true, 7421, "", "", "dev-1", {}};
             in.runtime.bridge_processes = 2;
         },
         "http://127.0.0.1:7421 · paired", R::Ready},
        {"bridge not running", 2, [](Inputs& in) { in.context.local_bridge = {true, 7421, "", "", std::nullopt, {}}; },
         "http://127.0.0.1:7421 is configured but no bridge process is running yet", R::Attention},
        {"no skills", 3, [](Inputs& in) { in.skills = {}; }, "No reusable skills are visible to the desktop",
         R::Attention},
        {"risky skills", 3, [](Inputs& in) { in.skills = {3, 2, 1, 6}; },
         "1 risky skills need review before operator rollout", R::Attention},
        {"review skills", 3, [](Inputs& in) { in.skills = {3, 2, 0, 5}; },
         "3 trusted · 2 review-needed skills are loaded", R::Attention},
        {"diagnostics", 3,
         [](Inputs& in) {
             in.skills = {5, 0, 0, 5};
             in.context.skill_diagnostics = {"bad key"};
         },
         "5 skills loaded with 1 warnings", R::Attention},
        {"two enabled channels", 4,
         [](Inputs& in) {
             in.context.channel_bindings.resize(3);
             in.context.channel_bindings[0].enabled = in.context.channel_bindings[1].enabled = true;
             in.context.channel_bindings[2].validation_message = "missing secret";
         },
         "2 external channels are enabled", R::Attention},
        {"enabled channel missing a secret", 4,
         [](Inputs& in) {
             in.context.channel_bindings.resize(1);
             in.context.channel_bindings[0].enabled = true;
             in.context.channel_bindings[0].validation_message = "missing secret";
         },
         "1 external channels are enabled", R::Blocked},
        {"disabled channel missing a secret", 4,
         [](Inputs& in) {
             in.context.channel_bindings.resize(1);
             in.context.channel_bindings[0].validation_message = "missing secret";
         },
         "Desktop-only mode is active; external channels stay optional", R::Ready},
        {"scope missing, guarded, remote bridge", 5,
         [](Inputs& in) {
             in.posture.level = SecurityPostureLevel::Guarded;
             in.posture.primary_driver = SecurityRiskDriver::ScopeMissing;
             in.context.security.sandbox_mode = "workspace_scoped";
             in.context.security.gateway.health = GatewayHealth::PolicyReady;
             in.context.local_bridge.enabled = true;
             in.context.local_bridge.control_plane_url = "https://cp.example";
         },
         "guarded · scope missing · sandbox=workspace_scoped · gateway=policy ready · bridge=remote", R::Attention},
        {"exposed", 5, [](Inputs& in) { in.posture.level = SecurityPostureLevel::Exposed; }, "", R::Attention},
        {"critical", 5,
         [](Inputs& in) {
             in.posture.level = SecurityPostureLevel::Critical;
             in.context.local_bridge.enabled = true;
             in.context.local_bridge.control_plane_url = "   ";
         },
         "critical · hardened baseline · sandbox=workspace_write · gateway=disabled · bridge=local", R::Blocked},
        {"no desktop process", 6, [](Inputs& in) { in.runtime.desktop_processes = 0; }, "", R::Attention},
        {"offline", 6, [](Inputs& in) { in.runtime.network_state = NetworkState::Offline; }, "", R::Blocked},
        {"missing project settings", 6, [](Inputs& in) { in.context.project_settings_path += ".gone"; }, "",
         R::Attention},
        {"missing settings, offline", 6,
         [](Inputs& in) {
             in.context.project_settings_path += ".gone";
             in.runtime.network_state = NetworkState::Offline;
         },
         "", R::Blocked},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Inputs in = ready();
        c.change(in);
        const auto check = in.checks().at(c.check);
        if (!c.detail.empty()) {
            EXPECT_EQ(check.detail, c.detail);
        }
        EXPECT_EQ(check.state, c.state);
    }
}

}  // namespace
}  // namespace desktop::control_plane
