// The settings, preset and gateway messages: the saves they return, and what the state
// shows when a save ends. A few saves run for real in a temporary agent directory.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <chrono>
#include <future>
#include <thread>

#include "config/auth_lock.hpp"
#include "desktop/app/app_fixture.hpp"
#include "desktop/app/settings_drafts.hpp"
#include "json/tree.hpp"
#include "support/kivo_tree.hpp"

namespace desktop {
namespace {

using test_support::agent_profile;
using test_support::app_of;
using test_support::loaded;

// Where the update tests say the settings live; nothing is written there.
const settings::SettingsPaths kPaths{"/nowhere/workspace", "/nowhere/agent"};

// Most tests here go in two steps: update returns a save as a value, which is compared with
// save(), and then a result message is fed back, either made up by saved_ok or saved_err or
// produced by run_here on real files. State that must wait for the end of the save is checked
// between the two.
class SettingsUpdate : public test_support::KivoTree {
protected:
    // The skill roots lie inside the temporary directory because presets copy them into drafts,
    // which a real save then uses.
    DesktopSnapshot snapshot() const {
        DesktopSnapshot s;
        s.context.cwd = tmp.path().string();
        s.context.agent_profiles = {agent_profile("main", "Main")};
        s.context.global_skills_root = (tmp / "agent" / "skills").string();
        s.context.project_skills_root = (tmp / ".kivo" / "skills").string();
        return s;
    }
    // Reads back what run_here wrote; value() throws when the text does not parse, which fails the
    // test.
    nlohmann::json global() const {
        return json::parse_tree(test_support::read_file(tmp / "agent" / "settings.json")).value();
    }
    // Tests that compare a task with save() need an app built here, since the task carries the
    // app's settings paths and equality covers them.
    DesktopApp app_at(DesktopSnapshot s) const {
        DesktopApp a = app_of(std::move(s));
        a.settings_paths = kPaths;
        return a;
    }
    // The last argument is the session path to drop once the save succeeds; nullopt means the
    // selection stays.
    static DesktopTask save(SettingsWrite write, std::optional<std::string> deselect = std::nullopt) {
        return SaveSettingsTask{kPaths, std::move(write), std::move(deselect)};
    }
    // Runs the returned save for real in the temporary agent folder and hands its result back.
    DesktopMessage run_here(const std::optional<DesktopTask>& task) const {
        // Only the paths are swapped, so the write and the session to drop are exactly those
        // update put in the task. std::get throws if the task is of another kind.
        EXPECT_TRUE(task.has_value());
        auto real = std::get<SaveSettingsTask>(task->as_variant());
        real.paths = {tmp.path(), tmp / "agent"};
        Services services;
        return run(DesktopTask(real), services);
    }

    // The initialiser reads tmp, which comes from the base class and so exists before this member
    // is built.
    DesktopApp app = app_at(snapshot());
};

// Stands for a save that ended well, so the handling of the result can be tested without touching
// the disk.
SettingsSaved saved_ok(std::string text) {
    return {settings::SaveOutcome::ok(std::move(text)), std::nullopt};
}
SettingsSaved saved_err(std::string text) {
    return {settings::SaveOutcome::err(std::move(text)), std::nullopt};
}

TEST_F(SettingsUpdate, TheCompatibleGatewayPresetKeepsTheTypedUrlAndSaves) {
    // This preset keeps a typed URL but fills an empty model, which is why the final status names
    // gpt-4.1.
    app.drafts.base_url_draft = "http://10.1.2.3:3000/v1";
    app.drafts.model_draft = "";
    // An old report is put in place so that its removal can be seen: it would describe a
    // connection that is no longer the configured one.
    app.connection_report = DesktopConnectionReport{};
    const auto task = app.update(ApplyDefaultRuntimePreset{ProviderPreset::OpenAiCompatible});
    // These expected drafts are read after update has changed them, so comparing the task with
    // them proves only that it carries the current state; the two literal checks that follow pin
    // the values.
    auto expected = defaults_drafts(app.drafts);
    EXPECT_EQ(expected.provider_preset_draft, "compatible-gateway");
    EXPECT_EQ(expected.base_url_draft, "http://10.1.2.3:3000/v1");
    EXPECT_EQ(task, save(DefaultsWrite{expected}));
    EXPECT_FALSE(app.connection_report.has_value());
    EXPECT_FALSE(app.status.has_value()) << "nothing is shown before the save ends";

    // The result message clears settings_save, sets the status and its copy in defaults_feedback,
    // and asks for a reload so that the snapshot catches up with the file.
    EXPECT_EQ(app.update(run_here(task)), DesktopTask(ReloadSnapshotTask{}));
    ASSERT_TRUE(app.status.has_value());
    EXPECT_FALSE(app.status->is_error) << app.status->text;
    EXPECT_EQ(app.status->text, "Desktop defaults saved for openai / gpt-4.1. Route: http://10.1.2.3:3000/v1.");
    EXPECT_EQ(app.defaults_feedback, app.status);
    EXPECT_FALSE(app.settings_save.has_value());
    // The status calls the provider openai, so the stored preset key is what tells a gateway from
    // openai itself.
    EXPECT_EQ(global()["providerPreset"], "compatible-gateway");
}

TEST_F(SettingsUpdate, OtherRuntimePresetsEmptyTheUrlAndAFailedSaveStartsNothing) {
    // An ftp URL would be refused by a save, so this also shows that the preset drops the old URL
    // instead of carrying it to the new provider.
    app.drafts.base_url_draft = "ftp://typed";
    const auto task = app.update(ApplyDefaultRuntimePreset{ProviderPreset::Gemini});
    EXPECT_EQ(app.drafts.base_url_draft, "");
    EXPECT_EQ(app.drafts.model_draft, "gemini-2.5-pro");
    EXPECT_EQ(task, save(DefaultsWrite{defaults_drafts(app.drafts)}));
    // Ending the first save matters here: while it was pending, the second save below would be
    // refused.
    EXPECT_EQ(app.update(saved_ok("saved")), DesktopTask(ReloadSnapshotTask{}));

    // The reload just returned is still marked as running. It is cleared by hand because a save
    // that ends during a reload returns no task either, and the nullopt below must come from the
    // failure.
    app.refreshing = false;
    app.drafts.base_url_draft = "ftp://typed";
    const auto failing = app.update(SaveDesktopDefaults{});
    EXPECT_EQ(failing, save(DefaultsWrite{defaults_drafts(app.drafts)}));
    // run_here reports the rejected URL as an error result; no reload follows, and the typed text
    // stays in the draft for the user to correct.
    EXPECT_EQ(app.update(run_here(failing)), std::nullopt);
    EXPECT_EQ(app.status, (StatusLine{"API URL must be a valid http or https URL", true}));
    EXPECT_EQ(app.defaults_feedback, app.status);
    EXPECT_EQ(app.drafts.base_url_draft, "ftp://typed");
}

TEST_F(SettingsUpdate, ASaveDuringAReloadReloadsOnceMoreWhenThatOneEnds) {
    // Puts the app into a running reload, which may have read the settings before the save below
    // writes them.
    EXPECT_TRUE(app.update(RequestRefresh{}).has_value());
    EXPECT_EQ(app.update(PersistDesktopTheme{"white"}), save(ThemeWrite{"white"}));
    // No second reload is started beside the running one; the need for it is remembered in
    // reload_after_save. The draft takes the normalised name, "white" becoming "light", although
    // the task carried the word as given.
    EXPECT_EQ(app.update(saved_ok("Theme saved")), std::nullopt);
    EXPECT_EQ(app.drafts.theme_draft, "light");
    EXPECT_TRUE(app.reload_after_save);
    // The reload that was running when the save was made ends: one more follows it.
    EXPECT_EQ(app.update(loaded(snapshot(), true)), DesktopTask(ReloadSnapshotTask{}));
    // The follow-up reload is now the running one, and the flag is already used up, so its end
    // does not start yet another.
    EXPECT_TRUE(app.refreshing);
    EXPECT_FALSE(app.reload_after_save);
}

TEST_F(SettingsUpdate, OneValueSavesChangeTheirDraftOnlyWhenTheyEndWell) {
    app.drafts.language_draft = "en";
    app.drafts.starter_agent_draft = "main";
    app.defaults_feedback = StatusLine{"kept", false};
    // Pairs a message with the save it must return; the same list serves a failing round and a
    // succeeding one.
    struct Case {
        DesktopMessage message;
        DesktopTask task;
    };
    const Case cases[] = {
        {PersistDesktopLanguage{"zh"}, save(LanguageWrite{"zh"})},
        {PersistStarterAgent{"writer"}, save(StarterAgentWrite{"writer"})},
        {PersistDesktopTheme{"night"}, save(ThemeWrite{"night"})},
    };
    // Failing round: each error result also releases settings_save, without which the next message
    // in the list would be refused as a second save.
    for (const auto& c : cases) {
        EXPECT_EQ(app.update(c.message), c.task) << debug_form(c.message);
        EXPECT_EQ(app.update(saved_err("disk full")), std::nullopt);
        EXPECT_EQ(app.status, (StatusLine{"disk full", true}));
    }
    EXPECT_EQ(app.drafts.language_draft, "en");
    EXPECT_EQ(app.drafts.starter_agent_draft, "main");
    for (const auto& c : cases) {
        // The previous success left a reload running, so the mark is cleared; otherwise this save
        // would only set reload_after_save and return nullopt.
        app.refreshing = false;
        app.update(c.message);
        EXPECT_EQ(app.update(saved_ok("ok")), DesktopTask(ReloadSnapshotTask{}));
    }
    EXPECT_EQ(app.drafts.language_draft, "zh");
    EXPECT_EQ(app.drafts.starter_agent_draft, "writer");
    // "night" is stored in the draft as "dark", the same kind of normalising as "white" to
    // "light".
    EXPECT_EQ(app.drafts.theme_draft, "dark");
    EXPECT_EQ(app.defaults_feedback, (StatusLine{"kept", false})) << "these three leave the feedback alone";
}

TEST_F(SettingsUpdate, ASecondSaveWhileOneRunsIsOnlyAStatusLine) {
    // This save is left without a result for the whole loop, which keeps settings_save filled and
    // makes each message below the second save.
    const auto first = app.update(SaveSkillSettings{});
    EXPECT_EQ(first, save(SkillsWrite{skill_drafts(app.drafts)}));
    const StatusLine busy{"Settings are still being saved; try again when the save ends", true};
    // A copy to compare with: presets write into the drafts, so they have to check for a running
    // save before they fill anything in.
    const auto drafts = app.drafts;
    const DesktopMessage saves[] = {SaveSecuritySettings{},
                                    SaveDesktopDefaults{},
                                    PersistDesktopTheme{"light"},
                                    ApplySecurityPreset{SecurityPreset::Permissive},
                                    ApplyGatewayPreset{GatewayPreset::LocalOnly},
                                    ApplySkillPreset{SkillCatalogPreset::HybridCatalog},
                                    ApplyLocalBridgeQuickAction{LocalBridgeQuickAction::EnableLoopback},
                                    ApplyDefaultRuntimePreset{ProviderPreset::Claude},
                                    ApplyZeroConfigPreset{ZeroConfigPreset::RemoteBridge},
                                    SaveAgentProfile{},
                                    CreateAgentProfile{},
                                    ResetAgentProfile{},
                                    SaveChannelBinding{},
                                    SaveLocalBridgeSettings{},
                                    RotateGatewayToken{}};
    for (const auto& m : saves) {
        // The refusal text is the same each time, so without this reset a message that set no
        // status would pass on the line left by the one before.
        app.status.reset();
        EXPECT_EQ(app.update(m), std::nullopt) << debug_form(m);
        EXPECT_EQ(app.status, busy) << debug_form(m);
        EXPECT_EQ(app.drafts, drafts) << debug_form(m) << ": a refused preset fills nothing";
    }
    // The pending save is still the first one; a refused message must not replace it.
    EXPECT_EQ(app.settings_save, std::get<SaveSettingsTask>(first->as_variant()));
    // Opening the custom gateway editor saves nothing, so it is not refused.
    EXPECT_EQ(app.update(ApplyGatewayPreset{GatewayPreset::Custom}), std::nullopt);
    EXPECT_TRUE(app.drafts.gateway_advanced);

    // The result frees the slot. The next save is then accepted although the reload returned here
    // has not ended, because only a running save blocks another.
    EXPECT_EQ(app.update(saved_ok("Skill settings saved")), DesktopTask(ReloadSnapshotTask{}));
    EXPECT_EQ(app.status, (StatusLine{"Skill settings saved", false}));
    EXPECT_TRUE(app.update(SaveSecuritySettings{}).has_value());
}

TEST_F(SettingsUpdate, ALockedAuthFileLeavesUpdateFreeUntilTheSaveEnds) {
    // The agent holds auth.json's exclusive lock (a second handle excludes this one as
    // another process would).
    const auto agent = tmp / "agent";
    std::filesystem::create_directories(agent);
    // Two rounds: in the first the lock is released while the save waits up to 10 seconds, in the
    // second it stays held and the save gives up after 200 milliseconds.
    for (const bool frees : {true, false}) {
        // Held in an optional so that reset() can release the lock in mid-round; in the other
        // round it is released at the end of the loop body.
        std::optional<config::AuthLock> held;
        {
            auto lock = config::AuthLock::acquire(agent / "auth.json", config::LockMode::Exclusive);
            ASSERT_TRUE(lock.has_value());
            held.emplace(std::move(*lock));
        }
        app = app_at(snapshot());
        // These paths point at the real temporary folder because the task is run directly, not
        // through run_here. The third value is how long the save waits for the lock.
        app.settings_paths = {tmp.path(), agent, frees ? std::chrono::milliseconds(10'000) : std::chrono::milliseconds(200)};
        app.drafts.provider_draft = "openai";
        app.drafts.model_draft = "gpt-5";
        app.drafts.api_key_draft = "sk-typed";

        const auto started = std::chrono::steady_clock::now();
        const auto task = app.update(SaveDesktopDefaults{});
        // The bound is below both lock waits, 10 seconds and 200 milliseconds, so an update that
        // waited for the lock itself would fail here.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(100));
        ASSERT_TRUE(task.has_value());
        EXPECT_TRUE(runs_long(*task)) << "a save waiting on the lock must not hold a worker of the pool";
        std::promise<DesktopMessage> result;
        auto finished = result.get_future();
        // The thread uses task and result by reference, so both must outlive the join. No ASSERT
        // may be placed between here and that join: its early return would destroy a joinable
        // std::thread, which terminates the process.
        std::thread worker([&] {
            Services services;
            result.set_value(run(*task, services));
        });
        // The window goes on: typing works, a second save is refused with a status line.
        EXPECT_EQ(finished.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
        // The task holds its own copy of the drafts, so this edit cannot reach the running save:
        // its status will name gpt-5 while the draft says gpt-5-mini.
        app.update(UpdateDefaultModel{"gpt-5-mini"});
        EXPECT_EQ(app.update(SaveDesktopDefaults{}), std::nullopt);
        EXPECT_TRUE(app.status && app.status->is_error);
        // Has to come before the join, or the worker would wait out its full 10 seconds and fail.
        if (frees) held.reset();
        worker.join();
        // Removes the refusal left by the second save, so the status checked next can only come
        // from the finished one.
        app.status.reset();
        const auto next = app.update(finished.get());
        ASSERT_TRUE(app.status.has_value());
        if (frees) {
            EXPECT_EQ(next, DesktopTask(ReloadSnapshotTask{}));
            EXPECT_EQ(app.status->text, "Desktop defaults saved for openai / gpt-5. Route: https://api.openai.com/v1. API key updated.");
        } else {
            EXPECT_EQ(next, std::nullopt);
            EXPECT_TRUE(app.status->is_error);
            EXPECT_NE(app.status->text.find("Timed out waiting for auth lock"), std::string::npos) << app.status->text;
        }
        EXPECT_EQ(app.defaults_feedback, app.status);
        EXPECT_FALSE(app.settings_save.has_value());
        EXPECT_EQ(app.drafts.model_draft, "gpt-5-mini") << "typing during the save is kept";
    }
}

TEST_F(SettingsUpdate, ProviderEditsDeriveThePresetAndLoadTheSavedUrl) {
    // What the last load read from models.json; update reads no file.
    auto s = snapshot();
    // Keyed by catalogue id, while the edit below types "Anthropic" with a capital.
    s.context.provider_base_urls = {{"anthropic", "https://a.test"}};
    app = app_at(s);
    // A typed key belongs to the provider it was typed for, so changing the provider must drop it
    // and show the field masked again.
    app.drafts.api_key_draft = "typed";
    app.drafts.api_key_masked = false;
    app.defaults_feedback = StatusLine{"old", false};
    // The provider draft keeps the text as typed; only the derived preset is normalised, and the
    // saved URL is found through it or the same id.
    app.update(UpdateDefaultProvider{"Anthropic"});
    EXPECT_EQ(app.drafts.provider_draft, "Anthropic");
    EXPECT_EQ(app.drafts.provider_preset_draft, "anthropic");
    EXPECT_EQ(app.drafts.base_url_draft, "https://a.test");
    EXPECT_EQ(app.drafts.api_key_draft, "");
    EXPECT_TRUE(app.drafts.api_key_masked);
    EXPECT_FALSE(app.defaults_feedback.has_value());

    // No URL is saved for deepseek, so the preset's default is used. Choosing openai next has to
    // empty the field, or deepseek's address would remain under the new provider.
    app.update(ApplyDefaultProviderPreset{"deepseek"});
    EXPECT_EQ(app.drafts.provider_draft, "deepseek");
    EXPECT_EQ(app.drafts.provider_preset_draft, "deepseek");
    EXPECT_EQ(app.drafts.model_draft, "deepseek-chat");
    EXPECT_EQ(app.drafts.base_url_draft, "https://api.deepseek.com");
    app.update(ApplyDefaultProviderPreset{"openai"});
    EXPECT_EQ(app.drafts.base_url_draft, "");  // openai's default needs no URL

    // An edit normalises the theme at once, whereas the Persist messages change the draft only
    // when their save has succeeded.
    app.update(UpdateDesktopTheme{"Night"});
    EXPECT_EQ(app.drafts.theme_draft, "dark");
    app.update(UpdateDesktopTheme{"day"});
    EXPECT_EQ(app.drafts.theme_draft, "light");
}

TEST_F(SettingsUpdate, TheConnectionTestRunsOneAtATimeAndItsReportFeedsTheStatus) {
    app.drafts.provider_draft = "openai";
    // The task takes the whole drafts, so the test covers what is typed and not yet saved.
    EXPECT_EQ(app.update(TestDesktopConnection{}), DesktopTask(ConnectionTestTask{app.drafts}));
    // The second request is dropped without a task while connection_test_in_flight is set; the
    // report that arrives clears it.
    EXPECT_EQ(app.update(TestDesktopConnection{}), std::nullopt);
    DesktopConnectionReport report;
    // The report's kind decides whether its summary is shown as an error.
    report.kind = ConnectionReportKind::Error;
    report.summary = "Authentication was rejected";
    EXPECT_EQ(app.update(DesktopConnectionTested{report}), std::nullopt);
    EXPECT_FALSE(app.connection_test_in_flight);
    EXPECT_EQ(app.connection_report, report);
    EXPECT_EQ(app.status, (StatusLine{"Authentication was rejected", true}));
    EXPECT_EQ(app.defaults_feedback, app.status);
}

TEST_F(SettingsUpdate, ForgettingTheKeyNeedsAProvider) {
    app.drafts.provider_draft = "  ";
    EXPECT_EQ(app.update(ForgetDefaultCredential{}), std::nullopt);
    EXPECT_EQ(app.status, (StatusLine{"Select a provider before removing a saved key", true}));
    // The provider is trimmed before it goes into the task: " openai " becomes "openai". The
    // repeated request then returns nothing because credential_in_flight is set.
    app.drafts.provider_draft = " openai ";
    EXPECT_EQ(app.update(ForgetDefaultCredential{}), DesktopTask(ForgetCredentialTask{"openai"}));
    EXPECT_EQ(app.update(ForgetDefaultCredential{}), std::nullopt);
    // Typed while the removal runs, to show that its end empties the key field as well as clearing
    // the in-flight mark and asking for a reload.
    app.drafts.api_key_draft = "typed";
    EXPECT_EQ(app.update(DefaultCredentialForgotten{"Removed saved credential for openai"}),
              DesktopTask(ReloadSnapshotTask{}));
    EXPECT_FALSE(app.credential_in_flight);
    EXPECT_EQ(app.drafts.api_key_draft, "");
    EXPECT_EQ(app.defaults_feedback, (StatusLine{"Removed saved credential for openai", false}));
}

TEST_F(SettingsUpdate, ZeroConfigPresetsLeaveTheirDraftsInTheState) {
    // A blank port counts as missing, so the preset replaces it with 43115; the device label is
    // the last part of the workspace path.
    app.drafts.bridge_port = " ";
    const auto task = app.update(ApplyZeroConfigPreset{ZeroConfigPreset::RemoteBridge});
    // The expected groups are read from the drafts after update, so the preset must have filled
    // them before it built the task. The security summary comes from the snapshot instead.
    EXPECT_EQ(task, save(ZeroConfigWrite{defaults_drafts(app.drafts), skill_drafts(app.drafts),
                                         security_drafts(app.drafts), bridge_drafts(app.drafts),
                                         app.snapshot->context.security, ZeroConfigPreset::RemoteBridge}));
    app.update(run_here(task));
    ASSERT_TRUE(app.status.has_value());
    EXPECT_FALSE(app.status->is_error) << app.status->text;
    // Only the start is compared, because the message goes on after the part that matters here.
    EXPECT_TRUE(app.status->text.starts_with("Remote bridge applied. Desktop defaults saved for openai / gpt-5."));
    EXPECT_EQ(app.drafts.bridge_port, "43115");
    EXPECT_EQ(app.drafts.bridge_device_label, tmp.path().filename().string());
    EXPECT_EQ(app.drafts.security_profile, "balanced");
    EXPECT_EQ(app.drafts.global_skill_paths, (tmp / "agent" / "skills").string());
    EXPECT_EQ(app.defaults_feedback, app.status);
}

TEST_F(SettingsUpdate, GatewayPresetsAndTheAdvancedEditor) {
    // Custom mode must leave this URL alone, as it only opens the editor; the local-only preset
    // below clears it and saves straight away.
    app.drafts.gateway_custom_url = "https://kept";
    EXPECT_EQ(app.update(ApplyGatewayPreset{GatewayPreset::Custom}), std::nullopt);
    EXPECT_EQ(app.status,
              (StatusLine{"Custom gateway mode unlocked. Add the endpoint, then save security settings.", false}));
    EXPECT_TRUE(app.drafts.gateway_advanced);
    EXPECT_EQ(app.drafts.gateway_custom_url, "https://kept");

    const auto task = app.update(ApplyGatewayPreset{GatewayPreset::LocalOnly});
    EXPECT_EQ(app.drafts.gateway_custom_url, "");
    EXPECT_EQ(app.drafts.gateway_preset, GatewayPreset::LocalOnly);
    EXPECT_EQ(task, save(SecurityWrite{app.snapshot->context.security, security_drafts(app.drafts)}));
    EXPECT_EQ(app.update(saved_ok("Security settings saved")), DesktopTask(ReloadSnapshotTask{}));

    // Opening the editor switches to the custom preset, and closing it with the URL still empty
    // ends on LocalOnly again.
    app.update(ToggleGatewayAdvanced{});
    EXPECT_EQ(app.drafts.gateway_preset, GatewayPreset::Custom);
    app.update(ToggleGatewayAdvanced{});
    EXPECT_EQ(app.drafts.gateway_preset, GatewayPreset::LocalOnly);
    // With an endpoint typed, closing the editor keeps the custom mode.
    app.update(ToggleGatewayAdvanced{});
    app.update(UpdateGatewayCustomUrl{"https://gw.example"});
    app.update(ToggleGatewayAdvanced{});
    EXPECT_FALSE(app.drafts.gateway_advanced);
    EXPECT_EQ(app.drafts.gateway_preset, GatewayPreset::Custom);
}

TEST_F(SettingsUpdate, TheHealthCheckReportsTheShownStateAndReloads) {
    auto s = snapshot();
    s.context.security.gateway.health = GatewayHealth::NeedsAttention;
    s.context.security.gateway.diagnostics = {"Gateway endpoint is not reachable"};
    app = app_of(s);
    // The status describes the health already in the snapshot, at once; the returned reload is
    // what brings newer data.
    EXPECT_EQ(app.update(RunGatewayHealthCheck{}), DesktopTask(ReloadSnapshotTask{}));
    EXPECT_EQ(app.status, (StatusLine{"Gateway endpoint is not reachable", true}));
    // A new app is built for the second state, which also leaves behind the reload and the error
    // status of the first.
    s.context.security.gateway.health = GatewayHealth::Reachable;
    s.context.security.gateway.effective_endpoint = "https://gw.test";
    app = app_of(s);
    app.update(RunGatewayHealthCheck{});
    EXPECT_EQ(app.status, (StatusLine{"Gateway endpoint is reachable: https://gw.test", false}));
}

TEST_F(SettingsUpdate, ASavedRouteChangeDropsTheSelectedSessionOnly) {
    // The model draft decides whether the route changes, the URL draft whether the save can
    // succeed, and kept says if the session is still selected at the end.
    struct Case {
        const char* model_draft;
        const char* base_url_draft;
        bool kept;
    };
    const Case cases[] = {
        {"gpt-5", "", true},                  // same route: the session stays
        {"gpt-5-mini", "", false},            // another model: a new session takes it
        {"gpt-5-mini", "ftp://typed", true},  // a failed save changes nothing
    };
    for (const auto& c : cases) {
        auto s = snapshot();
        auto row = test_support::session_row((tmp / "s.jsonl").string(), "Old route", "main");
        // The row records openai / gpt-5, the route the drafts are compared with.
        row.provider = "openai";
        row.model = "gpt-5";
        s.sessions = {row};
        app = app_at(s);
        app.update(SelectSession{row.path});
        app.refreshing = false;
        app.drafts.provider_draft = "openai";
        app.drafts.model_draft = c.model_draft;
        app.drafts.base_url_draft = c.base_url_draft;
        const auto task = app.update(SaveDesktopDefaults{});
        // The provider is the same in each case, so the model alone decides. In the third case the
        // task still names the session to drop, but the save fails and the selection stays.
        const bool differs = std::string_view(c.model_draft) != "gpt-5";
        EXPECT_EQ(task, save(DefaultsWrite{defaults_drafts(app.drafts)},
                             differs ? std::optional<std::string>(row.path) : std::nullopt));
        EXPECT_TRUE(app.selected_session.has_value()) << "nothing changes before the save ends";
        app.update(run_here(task));
        ASSERT_TRUE(app.status.has_value());
        EXPECT_EQ(app.selected_session.has_value(), c.kept) << c.model_draft << " " << app.status->text;
        // session_selection_cleared is set exactly when the save dropped the session, so it tells
        // this apart from a failed save.
        EXPECT_EQ(app.session_selection_cleared, !c.kept) << c.model_draft;
    }
}

TEST_F(SettingsUpdate, TheGatewayConfigIsCopiedMaskedAndTheTokenOnlyOnItsOwn) {
    auto s = snapshot();
    auto& gateway = s.context.security.gateway;
    gateway.preset = GatewayPreset::LocalOnly;
    // Long enough for a masked form: the copied config should show the first and last four
    // characters, "kvgw…cdef", and none of the middle.
    gateway.auth_token = "kvgw0123456789abcdef0123456789abcdef";
    gateway.effective_endpoint = "http://127.0.0.1:18789";
    app = app_of(s);
    std::vector<std::string> copied;
    std::optional<std::string> failure;
    // As the window does: the update asks for the write, the clipboard answers at once.
    const auto copy_now = [&](DesktopMessage message) {
        const auto task = app.update(std::move(message));
        // Taking the request empties it, so a second take must find nothing; otherwise the same
        // text could be written to the clipboard twice.
        auto write = take_clipboard_write(app);
        EXPECT_FALSE(take_clipboard_write(app).has_value()) << "taken once";
        // A message that asks for no write, such as copying a token that is not set, ends here
        // with its status already in place.
        if (!write) return task;
        if (!failure) copied.push_back(write->text);
        // The success text travels with the request and comes back in this message, so the status
        // is set only after the clipboard has answered; a failure text takes its place.
        EXPECT_EQ(app.update(ClipboardWritten{write->success, failure}), std::nullopt);
        return task;
    };

    EXPECT_EQ(copy_now(CopyGatewayConfig{}), std::nullopt);
    EXPECT_EQ(app.status, (StatusLine{"Copied effective gateway config to clipboard", false}));
    ASSERT_EQ(copied.size(), 1u);
    EXPECT_EQ(copied[0].find("0123456789abcdef"), std::string::npos) << copied[0];
    // Parsed so that the fields can be checked whatever their order; the indent is checked on the
    // raw text.
    const auto document = json::parse_tree(copied[0]).value();
    EXPECT_EQ(document["auth"]["token"], "kvgw…cdef");
    EXPECT_EQ(document["preset"], "local_only");
    EXPECT_EQ(document["effectiveEndpoint"], "http://127.0.0.1:18789");
    EXPECT_NE(copied[0].find("\n  \"auth\""), std::string::npos) << "two-space indent";

    EXPECT_EQ(copy_now(CopyGatewayToken{}), std::nullopt);
    EXPECT_EQ(app.status, (StatusLine{"Copied gateway token to clipboard", false}));
    ASSERT_EQ(copied.size(), 2u);
    EXPECT_EQ(copied[1], "kvgw0123456789abcdef0123456789abcdef");

    failure = "Failed to copy to clipboard: busy";
    copy_now(CopyGatewayToken{});
    EXPECT_EQ(app.status, (StatusLine{"Failed to copy to clipboard: busy", true}));
    copy_now(CopyGatewayConfig{});
    EXPECT_EQ(app.status, (StatusLine{"Failed to copy to clipboard: busy", true}));

    failure.reset();
    // An unset token and an empty one are treated alike: neither reaches the clipboard.
    for (std::optional<std::string> token : {std::optional<std::string>(), std::optional<std::string>("")}) {
        s.context.security.gateway.auth_token = token;
        app = app_of(s);
        EXPECT_EQ(copy_now(CopyGatewayToken{}), std::nullopt);
        EXPECT_EQ(app.status, (StatusLine{"Gateway token has not been generated yet", true}));
    }
    // Still the two successful copies: the failed writes and the missing tokens added nothing.
    EXPECT_EQ(copied.size(), 2u);
}

TEST_F(SettingsUpdate, CreatingAProfileSelectsItAndFailuresStartNothing) {
    // The typed name is turned into a slug by the save, "Night Writer" becoming "night-writer",
    // and that id is the one selected when the save ends.
    app.drafts.custom_agent_id = "Night Writer";
    app.drafts.agent_display_name = "Night";
    app.drafts.agent_mode = "follow_main";
    auto task = app.update(CreateAgentProfile{});
    EXPECT_EQ(task, save(AgentProfileCreate{app.snapshot->context.agent_profiles, agent_editor_drafts(app.drafts)}));
    EXPECT_EQ(app.update(run_here(task)), DesktopTask(ReloadSnapshotTask{}));
    EXPECT_EQ(app.drafts.agent_profile_id, "night-writer");
    // Clears the reload left by the first creation, so that the nullopt below can only mean a
    // failed save.
    app.refreshing = false;
    app.drafts.custom_agent_id = "main";
    // update still returns a task for the taken id "main"; the clash is found when the save runs
    // against the profile list it carries.
    task = app.update(CreateAgentProfile{});
    EXPECT_EQ(app.update(run_here(task)), std::nullopt);
    EXPECT_EQ(app.status, (StatusLine{"Agent profile main already exists", true}));
}

TEST_F(SettingsUpdate, ChannelFieldsAndTheReset) {
    auto s = snapshot();
    ChannelBindingSummary binding;
    binding.id = "telegram";
    binding.platform = "telegram";
    binding.config = {{"token", ChannelFieldValue(std::string("saved"))}};
    s.context.channel_bindings = {binding};
    app = app_of(s);
    app.update(SelectChannelBinding{"telegram"});
    app.update(UpdateChannelField{"token", "typed"});
    // "silent" is not in the saved binding, so the reset has to remove it as well as restore
    // "token"; comparing the whole map covers both.
    app.update(ToggleChannelField{"silent", true});
    EXPECT_EQ(app.drafts.channel_field_values.at("silent"), ChannelFieldValue(true));
    app.update(ResetChannelBinding{});
    EXPECT_EQ(app.drafts.channel_field_values, binding.config);
    EXPECT_EQ(app.status, (StatusLine{"Channel editor reset", false}));
}

}  // namespace
}  // namespace desktop

namespace desktop {
namespace {

TEST(ProposedAgentId, SlugsTheCopyAndStepsPastEveryTakenId) {
    DesktopSnapshot s;
    // This id has no ASCII letters or digits to build a slug from, so the proposal for its copy is
    // plain "custom".
    s.context.agent_profiles = {test_support::agent_profile("研究员", "Researcher"),
                                test_support::agent_profile("main", "Main"),
                                test_support::agent_profile("main-custom", "Copy")};
    // Together with "main-custom" this takes the numbered ids from 2 to 99, so the proposal for
    // "main" runs out of numbers and falls back to "main-custom-copy".
    for (int n = 2; n <= 99; ++n)
        s.context.agent_profiles.push_back(test_support::agent_profile(fmt::format("main-custom-{}", n), "Copy"));
    DesktopApp app = test_support::app_of(s);
    app.update(SelectAgentProfile{"研究员"});
    EXPECT_EQ(app.drafts.custom_agent_id, "custom");
    app.update(SelectAgentProfile{"main"});
    EXPECT_EQ(app.drafts.custom_agent_id, "main-custom-copy");
}

}  // namespace
}  // namespace desktop

namespace desktop {
namespace {

TEST(OpenPathUpdate, TheOpenerRunsAsATaskOnItsOwnThreadAndItsOutcomeIsTheStatus) {
    DesktopApp app = test_support::app_of(DesktopSnapshot{});
    // update only hands back the task and leaves the status empty; the outcome is shown when
    // PathOpened arrives.
    const auto task = app.update(OpenPath{"/w/notes/a.md"});
    EXPECT_EQ(task, DesktopTask(OpenPathTask{"/w/notes/a.md"}));
    EXPECT_TRUE(runs_long(*task)) << "the opener may wait on its child";
    EXPECT_FALSE(app.status.has_value());
    // No error text means success, and the status shows just the last part of the path. An error
    // text is shown unchanged.
    EXPECT_EQ(app.update(PathOpened{"/w/notes/a.md", std::nullopt}), std::nullopt);
    EXPECT_EQ(app.status, (StatusLine{"Opened a.md", false}));
    app.update(PathOpened{"/w/gone", std::string("gone is no longer available.")});
    EXPECT_EQ(app.status, (StatusLine{"gone is no longer available.", true}));
}

}  // namespace
}  // namespace desktop
