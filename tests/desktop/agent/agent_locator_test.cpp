/*
 * Checks where the agent binary is looked for, which file found there is accepted, and which
 * arguments and profile a launch gets. The locator tests build a temporary tree, point an
 * AgentLocator at an executable path inside it and compare the located path or the error text.
 * Where a workspace build is to be accepted, trust has to be recorded in the store first, after
 * the build was written. The launch_plan tests compare the plan alone and start no process.
 */
#include <gtest/gtest.h>

#include "desktop/agent/agent_locator.hpp"
#include "desktop/agent/agent_process.hpp"
#include "desktop/common/workspace_trust.hpp"
#include "platform/environment.hpp"
#include "support/temp_dir.hpp"

namespace desktop::agent {
namespace {

namespace fs = std::filesystem;
using test_support::TempDir;
using test_support::write_file;

TEST(AgentLocator, TenCandidatesInOrder) {
    const fs::path exe = fs::path("/opt/kivo/MacOS/kivo_desktop");
    const fs::path work = "/w";
    // The order is the priority: the executable's own folder, Resources/bin beside that folder,
    // the parent folder, then the workspace's debug and release builds. Each folder is tried with
    // kivo and then kivo.exe, so 5 folders give 10 candidates.
    const std::vector<fs::path> expected{
        "/opt/kivo/MacOS/kivo",           "/opt/kivo/MacOS/kivo.exe",
        "/opt/kivo/Resources/bin/kivo",   "/opt/kivo/Resources/bin/kivo.exe",
        "/opt/kivo/kivo",                 "/opt/kivo/kivo.exe",
        "/w/target/debug/kivo",           "/w/target/debug/kivo.exe",
        "/w/target/release/kivo",         "/w/target/release/kivo.exe",
    };
    // For an executable at the root the two places reached through the parent drop out, which
    // leaves 3 folders with 2 names each, the 6 expected below.
    EXPECT_EQ(AgentLocator::candidates(exe, work), expected);
    // An executable at the root has no parent folder to look in.
    EXPECT_EQ(AgentLocator::candidates("/kivo_desktop", work).size(), 6u);
}

TEST(AgentLocator, ParentFolderWinsOverTheWorkspaceBuild) {
    TempDir tmp;
    write_file(tmp / "app/kivo.exe", "agent");
    write_file(tmp / "work/target/release/kivo.exe", "agent");
    // The locator is given no trust store here: the copy in the parent folder is accepted without
    // a decision about the workspace.
    const AgentLocator locator(tmp / "app/bin/kivo_desktop", tmp / "work");
    EXPECT_EQ(locator.locate(), tmp / "app/kivo.exe");
}

TEST(AgentLocator, OnlyRegularFilesCount) {
    TempDir tmp;
    fs::create_directories(tmp / "app/bin/kivo");  // a folder named like the agent
    write_file(tmp / "app/bin/kivo.exe/inner", "");  // and one named like the Windows agent
    write_file(tmp / "work/target/debug/kivo", "agent");
    const auto store = desktop::trust_store_path(tmp / "agent");
    // The scan has to follow the writing of the build, because trust holds for the file as it was
    // when scanned. Without this step the folders would be skipped correctly and the search would
    // still end in an error.
    ASSERT_TRUE(desktop::trust_workspace(*desktop::scan_workspace(tmp / "work", store), store));
    const AgentLocator locator = AgentLocator(tmp / "app/bin/kivo_desktop", tmp / "work").with_trust_store(store);
    EXPECT_EQ(locator.locate(), tmp / "work/target/debug/kivo");
}

// Takes one locator through four states: untrusted, trusted, changed after trust, and a bundled
// agent beside the desktop. The locator is built before any of the files exist, so each locate
// call has to look at the disk and the store afresh.
TEST(AgentLocator, AWorkspaceBuildNeedsTheWorkspacesTrustAndAnUnchangedFile) {
    TempDir tmp;
    const auto store = desktop::trust_store_path(tmp / "agent");
    const AgentLocator locator = AgentLocator(tmp / "app/bin/kivo_desktop", tmp / "work").with_trust_store(store);
    write_file(tmp / "work/target/release/kivo", "planted");
    // The message names the workspace by its canonical path but the candidate by the path as
    // joined. The two can differ when the temporary folder is reached through a symlink, so they
    // are built separately.
    const std::string workspace = platform::path_to_utf8(std::filesystem::canonical(tmp / "work"));
    const std::string planted = platform::path_to_utf8(tmp / "work/target/release/kivo");
    EXPECT_EQ(locator.locate(), std::unexpected("Unable to locate the bundled kivo binary: " + planted +
                                                " was not used because the workspace " + workspace +
                                                " is not trusted"));

    ASSERT_TRUE(desktop::trust_workspace(*desktop::scan_workspace(tmp / "work", store), store));
    // The flag is true for a build taken from the workspace and false for the desktop's neighbour
    // further down.
    EXPECT_EQ(locator.locate_agent(), (AgentLocator::Located{tmp / "work/target/release/kivo", true}));

    // Rebuilt (or replaced) after the decision: passed over until trusted again; an earlier
    // candidate that is trusted still wins.
    write_file(tmp / "work/target/release/kivo", "replaced");
    // The trust record is still in the store, so the reason differs from the one given before any
    // decision.
    EXPECT_EQ(locator.locate(), std::unexpected("Unable to locate the bundled kivo binary: " + planted +
                                                " was not used because it changed since the workspace " +
                                                workspace + " was trusted"));
    // The desktop's own neighbour needs no decision.
    write_file(tmp / "app/bin/kivo", "bundled");
    // The neighbour comes earlier in the candidate order, so the refused workspace build no longer
    // turns the search into an error.
    EXPECT_EQ(locator.locate_agent(), (AgentLocator::Located{tmp / "app/bin/kivo", false}));
}

TEST(AgentLocator, NothingFoundAndNothingToLaunch) {
    TempDir tmp;
    const AgentLocator nowhere(tmp / "app/bin/kivo_desktop", tmp / "work");
    EXPECT_EQ(nowhere.locate(), std::unexpected(std::string("Unable to locate the bundled kivo binary")));
    // When nothing is located, spawn_agent hands on the locator's text as it is, without the
    // "Failed to launch" prefix used below.
    auto spawned = spawn_agent(nowhere, std::nullopt, std::nullopt);
    ASSERT_FALSE(spawned);
    EXPECT_EQ(spawned.error(), "Unable to locate the bundled kivo binary");

    // A regular file that is not a program cannot be launched.
    write_file(tmp / "app/bin/kivo", "not a program");
    const AgentLocator found(tmp / "app/bin/kivo_desktop", tmp / "work");
    auto launched = spawn_agent(found, std::nullopt, std::nullopt);
    ASSERT_FALSE(launched);
    const auto located = found.locate();
    ASSERT_TRUE(located);
    EXPECT_EQ(*located, tmp / "app/bin/kivo");
    // Only the prefix is fixed; the reason after the colon is left open and printed if the check
    // fails.
    EXPECT_TRUE(launched.error().starts_with("Failed to launch " + platform::path_to_utf8(*located) + ": "))
        << launched.error();
}

TEST(AgentLocator, DefaultLooksBesideThisProgram) {
    // The test binary has no agent beside it, so the search runs through to its end.
    EXPECT_EQ(AgentLocator().locate(), std::unexpected(std::string("Unable to locate the bundled kivo binary")));
}

// session and route go into launch_plan; args and profile are what must come out. A profile of
// nullopt means the plan leaves the active profile unset.
struct PlanCase {
    const char* name;
    std::optional<std::string> session;
    std::optional<PromptRoute> route;
    std::vector<std::string> args;
    std::optional<std::string> profile;
};

TEST(LaunchPlan, ArgumentsAndEnvironment) {
    const std::vector<std::string> base{"--mode", "rpc", "--no-migrations"};
    auto with = [&](std::initializer_list<std::string> more) {
        auto args = base;
        args.insert(args.end(), more);
        return args;
    };
    // A session suppresses the whole route, its profile included. Without a session, empty parts
    // are dropped one by one: provider "" with model "gpt" adds just --model gpt. The profile is
    // passed on untrimmed, so " ops " keeps its spaces.
    const PlanCase cases[] = {
        {"nothing", std::nullopt, std::nullopt, base, std::nullopt},
        {"session wins over route", "/s/a.jsonl", PromptRoute{"ops", "anthropic", "claude"},
         with({"--session", "/s/a.jsonl"}), std::nullopt},
        {"full route", std::nullopt, PromptRoute{" ops ", "anthropic", "claude"},
         with({"--provider", "anthropic", "--model", "claude"}), " ops "},
        {"empty profile and model", std::nullopt, PromptRoute{"", "openai", ""}, with({"--provider", "openai"}),
         std::nullopt},
        {"only a model", std::nullopt, PromptRoute{"main", "", "gpt"}, with({"--model", "gpt"}), "main"},
    };
    for (const auto& c : cases) {
        auto plan = launch_plan("/bin/kivo", c.session, c.route);
        ASSERT_TRUE(plan) << c.name;
        EXPECT_EQ(plan->args, c.args) << c.name;
        EXPECT_EQ(plan->active_profile, c.profile) << c.name;
    }
}

// A value with a leading "-" could be read as an option of its own instead of as the provider or
// model, so launch_plan returns an error and no plan.
TEST(LaunchPlan, OptionLikeProviderOrModelIsRefused) {
    auto provider = launch_plan("/bin/kivo", std::nullopt, PromptRoute{"main", "--session=/etc/passwd", "m"});
    EXPECT_EQ(provider, std::unexpected(std::string(
                            "The provider \"--session=/etc/passwd\" begins with \"-\" and cannot be passed to the agent")));
    auto model = launch_plan("/bin/kivo", std::nullopt, PromptRoute{"main", "openai", "-x"});
    EXPECT_EQ(model, std::unexpected(std::string("The model \"-x\" begins with \"-\" and cannot be passed to the agent")));
    // A session run does not pass the route at all, so nothing is refused.
    EXPECT_TRUE(launch_plan("/bin/kivo", std::string("/s/a.jsonl"), PromptRoute{"main", "-p", "-m"}));
}

}  // namespace
}  // namespace desktop::agent
