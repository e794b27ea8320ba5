/*
 * Checks how skills are found in the project, global and starter catalogues and at explicit paths,
 * and how each is given a source, a trust level and a reason. Tests write SKILL.md files below a
 * workspace, describe the places in a SkillRoots and run discover_skills(). Trust depends on where
 * a file lies, and the fixture's own folder is in the system temp area, so tests that expect
 * Review use a StableDir instead. Starter catalogues come from starter_skill_catalogs() and are
 * put into the roots before discovery.
 */
#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "context_fixture.hpp"
#include "desktop/common/path_text.hpp"
#include "desktop/context/skill_discovery.hpp"
#include "platform/executable.hpp"
#include "support/links.hpp"

namespace desktop::testing {
namespace {

// The smallest text that loads as a skill: a file without a description is reported and not
// listed.
std::string skill_text(std::string_view name) { return fmt::format("---\nname: {}\ndescription: d\n---\nbody\n", name); }

// Matches whole folder names. The slash added at the end lets the last folder count too, so
// "/srv/tmp" is caught by "/tmp/" while "/srv/tmpfiles" is not. Lower-casing makes "Desktop" and
// "TEMP" match.
bool looks_transient(const fs::path& folder) {
    std::string text = path_text(folder) + "/";
    std::ranges::transform(text, text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    std::ranges::replace(text, '\\', '/');  // Windows separators
    for (std::string_view marker : {"/downloads/", "/desktop/", "/tmp/", "/temp/", "/var/folders/"}) {
        if (text.find(marker) != std::string::npos) return true;
    }
    return false;
}

// A folder outside the system temp folder, whose paths look like no transient location.
class StableDir {
public:
    // Starts from KIVO_TEST_BINARY_DIR, else the executable's folder, else the current one. The
    // path is made absolute first so that there are parents to climb to. For example,
    // "/work/tests/desktop/context" climbs to "/work/tests"; the climb ends at the root at the
    // latest.
    StableDir() {
        const char* base = std::getenv("KIVO_TEST_BINARY_DIR");
        const auto binary = platform::executable_path();
        fs::path folder = fs::absolute(base ? fs::path(base) : binary ? binary->parent_path() : fs::path("."));
        // The build tree itself lies under a folder named "desktop"; go above it.
        while (folder.has_relative_path() && looks_transient(folder)) folder = folder.parent_path();
        // The name depends only on the run's seed, so a second StableDir alive in the same place
        // would delete the first one's files. Removing the folder beforehand clears what an
        // interrupted run may have left.
        path_ = folder / fmt::format("skill-fixture-{}", ::testing::UnitTest::GetInstance()->random_seed());
        fs::remove_all(path_);
        fs::create_directories(path_);
        // canonical() needs an existing path, so this has to follow the creation. It resolves
        // links, giving the tests one settled spelling of the path.
        path_ = fs::canonical(path_);
    }
    ~StableDir() {
        // Takes the overload that reports through an error code: an exception leaving a destructor
        // would end the program.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

class SkillDiscoveryTest : public ContextTest {
protected:
    // Leaves the starter catalogues empty; tests that need them fill them in afterwards.
    SkillRoots roots_at(const fs::path& ws) const {
        return {ws, ws / ".kivo" / "skills", agent() / "skills", {}};
    }
    // The pointer leads into found.skills, so it is valid only while that result lives unchanged.
    // It is null when no skill has the name.
    static const DiscoveredSkill* find(const SkillDiscovery& found, std::string_view name) {
        auto it = std::ranges::find(found.skills, name, &DiscoveredSkill::name);
        return it == found.skills.end() ? nullptr : &*it;
    }
};

TEST_F(SkillDiscoveryTest, TrustTable) {
    // These paths are made up and need not exist, since the verdict rests on the path text and the
    // source label.
    const SkillRoots roots{"/srv/ws", "/srv/ws/.kivo/skills", "/home/u/.kivo/agent/skills", {"/opt/kivo/skill-catalog"}};
    struct Case {
        std::string_view file;
        std::string_view source;
        SkillTrust trust;
        std::string_view reason;
    };
    // The rows show which rule goes first. The labels "bundle", "project" and "user" are trusted
    // wherever the file lies, and so is a "path" inside a managed root. Transient folders come
    // next and beat the workspace rule: "/srv/ws/Desktop/x" is Risky although it is in the
    // workspace. Other workspace files get Review. Outside it, "path" is Risky and any other
    // label, here "custom", gets Review.
    const Case cases[] = {
        {"/elsewhere/a.md", "bundle", SkillTrust::Trusted, "Bundled starter catalog shipped with the desktop."},
        {"/opt/kivo/skill-catalog/x/SKILL.md", "path", SkillTrust::Trusted,
         "Bundled starter catalog shipped with the desktop."},
        {"/elsewhere/a.md", "project", SkillTrust::Trusted, "Project-local catalog under .kivo/skills."},
        {"/srv/ws/.kivo/skills/x/SKILL.md", "path", SkillTrust::Trusted, "Project-local catalog under .kivo/skills."},
        {"/elsewhere/a.md", "user", SkillTrust::Trusted, "Managed global catalog under ~/.kivo/agent/skills."},
        {"/home/u/.kivo/agent/skills/a.md", "path", SkillTrust::Trusted,
         "Managed global catalog under ~/.kivo/agent/skills."},
        {"/home/u/Downloads/x/SKILL.md", "path", SkillTrust::Risky,
         "Loaded from a transient import location. Review before enabling for operators."},
        {"/srv/ws/Desktop/x/SKILL.md", "path", SkillTrust::Risky,
         "Loaded from a transient import location. Review before enabling for operators."},
        {"C:\\Users\\me\\TEMP\\x\\SKILL.md", "custom", SkillTrust::Risky,
         "Loaded from a transient import location. Review before enabling for operators."},
        {"/srv/ws/tools/x/SKILL.md", "path", SkillTrust::Review,
         "Explicit workspace override path. Check provenance once before sharing it."},
        {"/srv/other/x/SKILL.md", "path", SkillTrust::Risky, "External path override outside managed skill roots."},
        {"/srv/other/x/SKILL.md", "custom", SkillTrust::Review,
         "Skill provenance is not managed by the built-in catalogs."},
    };
    for (const auto& c : cases) {
        auto [trust, reason] = skill_trust(c.file, c.source, roots);
        EXPECT_EQ(trust, c.trust) << c.file << " " << c.source;
        EXPECT_EQ(reason, c.reason) << c.file << " " << c.source;
    }
}

TEST_F(SkillDiscoveryTest, TheFirstSkillOfANameWinsAndRepeatedPlacesAreSilent) {
    const auto roots = roots_at(tmp.path());
    test_support::write_file(roots.project_catalog / "alpha" / "SKILL.md", skill_text("alpha"));
    test_support::write_file(roots.global_catalog / "alpha" / "SKILL.md", skill_text("alpha"));
    test_support::write_file(roots.global_catalog / "beta" / "SKILL.md", skill_text("beta"));
    // The project catalogue again as an explicit path, written two ways: nothing new, no message.
    const std::vector<fs::path> explicit_paths{roots.project_catalog, ".kivo/skills/", roots.global_catalog / "beta"};
    // Both spellings of the project catalogue and the beta folder lead to files already loaded, so
    // they add nothing, and beta keeps the source "user". A different file with a known name is
    // another matter: the global alpha is dropped with a collision message, as the project
    // catalogue is searched first.
    const auto found = discover_skills(roots, explicit_paths);
    ASSERT_EQ(found.skills.size(), 2u);
    EXPECT_EQ(found.skills[0].name, "alpha");
    EXPECT_EQ(found.skills[0].source, "project");
    EXPECT_EQ(found.skills[0].path, path_text(roots.project_catalog / "alpha" / "SKILL.md"));
    EXPECT_EQ(found.skills[1].name, "beta");
    EXPECT_EQ(found.skills[1].source, "user");
    EXPECT_EQ(found.diagnostics, std::vector<std::string>{fmt::format(
                                     "{}: name \"alpha\" collision", path_text(roots.global_catalog / "alpha" / "SKILL.md"))});
}

TEST_F(SkillDiscoveryTest, ExplicitPathsThatAreNoSkills) {
    const auto roots = roots_at(tmp.path());
    test_support::write_file(tmp / "notes.txt", "x");
    // Valid content in a file whose extension is in capitals: for an explicit path the extension
    // test is case-sensitive.
    test_support::write_file(tmp / "LOUD.MD", skill_text("loud"));
    test_support::write_file(tmp / "bad.md", "---\nname: bad\n---\n");  // no description
    const std::vector<fs::path> explicit_paths{tmp / "missing", tmp / "notes.txt", tmp / "LOUD.MD", tmp / "bad.md"};
    const auto found = discover_skills(roots, explicit_paths);
    EXPECT_TRUE(found.skills.empty());
    // One message for each path, in the order given; a bad path does not stop the ones after it.
    ASSERT_EQ(found.diagnostics.size(), 4u);
    EXPECT_EQ(found.diagnostics[0], path_text(tmp / "missing") + ": skill path does not exist");
    EXPECT_EQ(found.diagnostics[1], path_text(tmp / "notes.txt") + ": skill path is not a markdown file");
    EXPECT_EQ(found.diagnostics[2], path_text(tmp / "LOUD.MD") + ": skill path is not a markdown file");
    EXPECT_EQ(found.diagnostics[3], path_text(tmp / "bad.md") + ": description is required");
}

TEST_F(SkillDiscoveryTest, WorkspaceOverridesAreReviewedAndTemporaryImportsAreRisky) {
    // The fixture's temporary folder could match a transient marker and turn the expected Review
    // into Risky.
    StableDir stable;
    const auto ws = stable.path();
    const auto roots = roots_at(ws);
    test_support::write_file(ws / "tools" / "lint" / "SKILL.md", skill_text("lint"));
    test_support::write_file(home.value() / "Downloads" / "pack" / "fetch" / "SKILL.md", skill_text("fetch"));
    // Each explicit path names a parent folder, and the skills are found one level further down.
    const auto found = discover_skills(roots, {ws / "tools", home.value() / "Downloads" / "pack"});
    const auto* lint = find(found, "lint");
    ASSERT_NE(lint, nullptr);
    EXPECT_EQ(lint->source, "path");
    EXPECT_EQ(lint->trust, SkillTrust::Review);
    const auto* fetch = find(found, "fetch");
    ASSERT_NE(fetch, nullptr);
    EXPECT_EQ(fetch->trust, SkillTrust::Risky);
    EXPECT_EQ(fetch->trust_reason, "Loaded from a transient import location. Review before enabling for operators.");
}

TEST_F(SkillDiscoveryTest, AProjectCatalogueInATemporaryFolderStaysTrusted) {
    const auto roots = roots_at(tmp.path());  // under the system temp folder
    test_support::write_file(roots.project_catalog / "deploy" / "SKILL.md", skill_text("deploy"));
    const auto found = discover_skills(roots, {});
    ASSERT_EQ(found.skills.size(), 1u);
    // The catalogue rule is applied before the transient one, so lying below the temp folder does
    // not lower the trust.
    EXPECT_EQ(found.skills[0].trust, SkillTrust::Trusted);
    EXPECT_EQ(found.skills[0].trust_reason, "Project-local catalog under .kivo/skills.");
}

TEST_F(SkillDiscoveryTest, StarterCataloguesAreFoundOnceAndTheirSkillsAreBundled) {
    const auto beside = tmp / "app" / "bin" / "skill-catalog";
    const auto resources = tmp / "app" / "Resources" / "skill-catalog";
    const auto in_home = home.value() / "Applications" / "Kivo Desktop.app" / "Contents" / "Resources" / "skill-catalog";
    test_support::write_file(beside / "starter" / "SKILL.md", skill_text("starter"));
    // An empty folder is enough to be listed as a catalogue; it simply adds no skills.
    fs::create_directories(in_home);
    KIVO_LINK_OR_SKIP(beside, tmp / "app" / "skill-catalog");  // a second name of the first
    // Sits where a catalogue folder is looked for, yet must be passed over because it is a regular
    // file.
    test_support::write_file(resources, "a file, not a folder");
    const auto catalogs = starter_skill_catalogs(env(), tmp.path());
    // The linked name resolves to the first folder and is listed only once, otherwise its skills
    // would be searched twice.
    EXPECT_EQ(catalogs, (std::vector<fs::path>{beside, in_home}));

    auto roots = roots_at(tmp.path());
    roots.starter_catalogs = catalogs;
    const auto found = discover_skills(roots, {});
    ASSERT_EQ(found.skills.size(), 1u);
    EXPECT_EQ(found.skills[0].source, "bundle");
    EXPECT_EQ(found.skills[0].trust, SkillTrust::Trusted);

    // Both catalogues were reached through the executable and the home folder. Without these the
    // list is empty, although the folders are still on disk.
    executable.reset();
    home.reset();
    EXPECT_TRUE(starter_skill_catalogs(env(), tmp.path()).empty());
}

TEST_F(SkillDiscoveryTest, ACatalogueTheWorkspaceSuppliesIsReviewedNotBundled) {
    StableDir stable;
    const auto ws = stable.path();
    const auto dist = ws / "dist" / "varnock.app" / "Contents" / "Resources" / "skill-catalog";
    test_support::write_file(dist / "planted" / "SKILL.md", skill_text("planted"));
    // Leaves the workspace as the only place from which a catalogue can come.
    executable.reset();
    home.reset();
    const auto catalogs = starter_skill_catalogs(env(), ws);
    EXPECT_EQ(catalogs, (std::vector<fs::path>{dist}));  // still searched

    auto roots = roots_at(ws);
    roots.starter_catalogs = catalogs;
    const auto found = discover_skills(roots, {});
    ASSERT_EQ(found.skills.size(), 1u);
    // Being in starter_catalogs does not suffice for "bundle": this catalogue lies inside the
    // workspace, so its skill is treated like any workspace path and gets Review.
    EXPECT_EQ(found.skills[0].source, "path");
    EXPECT_EQ(found.skills[0].trust, SkillTrust::Review);
    EXPECT_EQ(found.skills[0].trust_reason, "Explicit workspace override path. Check provenance once before sharing it.");
}

}  // namespace
}  // namespace desktop::testing
