/*
 * Checks how skill files are found below a folder and merged into one catalogue. The tests build
 * real trees on disk, since links, name order, file size and nesting decide what is found. A walk
 * returns skills together with diagnostics, so a skipped folder doesn't cost the skills found
 * elsewhere. Results then go into a shared merge state where the first skill of a name wins, so
 * roots must be added from highest to lowest priority before the catalogue is finished.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "support/kivo_tree.hpp"
#include "workspace/skills.hpp"
#include "support/links.hpp"

namespace {

using namespace workspace;
namespace fs = std::filesystem;

std::string skill_text(std::string_view name) {
    // Without a name the skill takes the name of its parent folder, which the last test relies on.
    if (name.empty()) return "---\ndescription: d\n---\n";
    return fmt::format("---\nname: {}\ndescription: d\n---\n", name);
}

class SkillDiscovery : public test_support::KivoTree {
protected:
    void skill(const fs::path& relative, std::string_view name = {}) const {
        test_support::write_file(tmp.path() / relative, skill_text(name));
    }
    std::vector<std::string> relative_paths(const std::vector<LoadedSkill>& skills) const {
        std::vector<std::string> out;
        for (const auto& s : skills) out.push_back(s.file_path.lexically_relative(tmp.path()).generic_string());
        return out;
    }
};

TEST_F(SkillDiscovery, WalkOrderAndWhatQualifies) {
    skill("root/b.md", "b");
    skill("root/a.md", "a");
    skill("root/README.md", "readme");
    skill("root/.hidden.md", "hidden");
    skill("root/notes.txt", "txt");
    skill("root/md", "short");
    skill("root/alpha/SKILL.md", "alpha");
    skill("root/alpha/other.md", "other");
    skill("root/alpha/deeper/SKILL.md", "deeper");
    skill("root/Zeta/SKILL.md", "zeta");
    skill("root/lower/skill.md", "lower");
    skill("root/.git/SKILL.md", "git");
    skill("root/node_modules/pkg/SKILL.md", "pkg");
    skill("root/SKILL.md/SKILL.md", "folder-named-like-a-file");

    auto r = load_skills_from_dir(tmp / "root", "project");
    // Files of a folder come before its subfolders, and capitals sort before small letters, so
    // `Zeta` precedes `alpha`. In the root a visible `.md` file counts under any name; further
    // down only the exact name `SKILL.md` does, which drops `alpha/other.md` and `lower/skill.md`.
    // A skill in a folder doesn't end the descent: `alpha/deeper` is listed too.
    EXPECT_EQ(relative_paths(r.skills),
              (std::vector<std::string>{"root/README.md", "root/a.md", "root/b.md", "root/SKILL.md/SKILL.md",
                                        "root/Zeta/SKILL.md", "root/alpha/SKILL.md", "root/alpha/deeper/SKILL.md"}));
    for (const auto& s : r.skills) EXPECT_EQ(s.source, "project");
}

TEST_F(SkillDiscovery, MissingOrPlainRootsGiveNothing) {
    test_support::write_file(tmp / "plain", "x");
    for (const auto& root : {tmp / "missing", tmp / "plain"}) {
        auto r = load_skills_from_dir(root, "user");
        // A root that is missing or is a plain file counts as an ordinary case, so not even a
        // diagnostic is expected.
        EXPECT_TRUE(r.skills.empty());
        EXPECT_TRUE(r.diagnostics.empty());
    }
}

TEST_F(SkillDiscovery, LinkedFoldersAreWalkedOnceAndCyclesEnd) {
    skill("root/real/one/SKILL.md", "one");
    KIVO_LINK_OR_SKIP(tmp / "root" / "real", tmp / "root" / "link1");
    KIVO_LINK_OR_SKIP(tmp / "root" / "real", tmp / "root" / "link2");
    KIVO_LINK_OR_SKIP(tmp / "root", tmp / "root" / "real" / "back");  // a cycle
    KIVO_LINK_OR_SKIP(tmp / "root" / "nowhere", tmp / "root" / "broken.md");
    KIVO_LINK_OR_SKIP(tmp / "root" / "real" / "one" / "SKILL.md", tmp / "root" / "linked.md");

    auto r = load_skills_from_dir(tmp / "root", "path");
    // `link1`, `link2` and `real` are the same folder, and `link1` sorts first, so its path is the
    // one reported. A folder already visited isn't entered again, which also ends the cycle
    // through `back`. Single files aren't held to this: `linked.md` and `link1/one/SKILL.md` are
    // the same file and both appear. The broken link is passed over silently.
    EXPECT_EQ(relative_paths(r.skills), (std::vector<std::string>{"root/linked.md", "root/link1/one/SKILL.md"}));
    ASSERT_EQ(r.diagnostics.size(), 1u);  // the linked file sits in "root" but is named "one"
    EXPECT_EQ(r.diagnostics[0].message, "name \"one\" does not match parent directory \"root\"");
}

TEST_F(SkillDiscovery, AHostileFolderStaysCheapAndSaysWhatWasSkipped) {
    // The catalogue of a cloned repository links to the whole disk and to a file outside.
    skill(".kivo/skills/kept/SKILL.md", "kept");
    KIVO_LINK_OR_SKIP(fs::path("/"), kivo() / "skills" / "root");
    skill("outside/SKILL.md", "outside");
    KIVO_LINK_OR_SKIP(tmp / "outside", kivo() / "skills" / "away");
    KIVO_LINK_OR_SKIP(tmp / "outside" / "SKILL.md", kivo() / "skills" / "away.md");
    // A sparse skill file far beyond any real one.
    fs::create_directories(kivo() / "skills" / "huge");
    std::ofstream(kivo() / "skills" / "huge" / "SKILL.md", std::ios::binary).close();
    // Sets the size to 2^30 bytes, 1 GiB, without writing them. `resize_file` needs an existing
    // file, hence the empty one made just before.
    fs::resize_file(kivo() / "skills" / "huge" / "SKILL.md", std::uintmax_t(1) << 30);
    // A file at the limit is still read (and judged on its content).
    test_support::write_file(kivo() / "skills" / "edge" / "SKILL.md",
                             skill_text("edge") + std::string(256 * 1024 - skill_text("edge").size(), '\n'));

    const auto started = std::chrono::steady_clock::now();
    auto r = load_skills_from_dir(kivo() / "skills", "project");
    // A wall-clock bound: walking the disk behind `/` could show up as lost time even if the lists
    // below still matched.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
    EXPECT_EQ(relative_paths(r.skills),
              (std::vector<std::string>{".kivo/skills/edge/SKILL.md", ".kivo/skills/kept/SKILL.md"}));
    std::vector<std::pair<std::string, std::string>> diagnostics;
    for (const auto& d : r.diagnostics)
        diagnostics.emplace_back(d.path.lexically_relative(tmp.path()).generic_string(), d.message);
    // Links are reported while the top folder is listed, before its subfolders are entered, so
    // `root` comes ahead of `huge/SKILL.md` although it sorts after `huge`.
    EXPECT_EQ(diagnostics, (std::vector<std::pair<std::string, std::string>>{
                               {".kivo/skills/away", "link leads outside the skill folder; skipped"},
                               {".kivo/skills/away.md", "link leads outside the skill folder; skipped"},
                               {".kivo/skills/root", "link leads outside the skill folder; skipped"},
                               {".kivo/skills/huge/SKILL.md", "skill file is larger than 256 KiB; skipped"},
                           }));
}

TEST_F(SkillDiscovery, DepthAndEntryCountAreBounded) {
    fs::path deep = tmp / "deep";
    // Eighteen levels pass the limit of 16. The walk reports the first folder beyond it and
    // doesn't go in, so there is one diagnostic, and the skill at the first level is kept.
    for (int i = 0; i < 18; ++i) deep /= "d";
    test_support::write_file(deep / "SKILL.md", skill_text("d"));
    skill("deep/d/SKILL.md", "d");
    auto r = load_skills_from_dir(tmp / "deep", "path");
    EXPECT_EQ(relative_paths(r.skills), (std::vector<std::string>{"deep/d/SKILL.md"}));
    ASSERT_EQ(r.diagnostics.size(), 1u);
    EXPECT_EQ(r.diagnostics[0].message, "folder is nested deeper than 16 levels; skipped");

    // 20,000 entries are looked at in all; the walk says where it stopped.
    for (int i = 0; i < 3; ++i) {
        const fs::path folder = tmp / "wide" / fmt::format("f{}", i);
        fs::create_directories(folder);
        // Three folders of 7000 files make 21000 entries, plus the folders themselves. No single
        // folder passes the limit; only a count shared by the whole walk does. None of the files
        // is a skill, so the count covers whatever is looked at, not just what is loaded.
        for (int j = 0; j < 7000; ++j) std::ofstream(folder / fmt::format("{:05}.txt", j));
    }
    auto wide = load_skills_from_dir(tmp / "wide", "path");
    ASSERT_FALSE(wide.diagnostics.empty());
    EXPECT_EQ(wide.diagnostics.back().message, "skill folder has more than 20000 entries; the rest was skipped");
}

TEST_F(SkillDiscovery, DiagnosticsOfTheWalkKeepFileOrder) {
    // The files show two grades of problem: a missing description drops the skill, while an
    // unknown field is reported and the skill is kept.
    test_support::write_file(tmp / "root/a.md", "no front matter");
    test_support::write_file(tmp / "root/b.md", "---\ndescription: d\nfoo: 1\n---\n");
    auto r = load_skills_from_dir(tmp / "root", "project");
    ASSERT_EQ(r.diagnostics.size(), 2u);
    EXPECT_EQ(r.diagnostics[0].message, "description is required");
    EXPECT_EQ(r.diagnostics[0].path, tmp / "root/a.md");
    EXPECT_EQ(r.diagnostics[1].message, "unknown frontmatter field \"foo\"");
    ASSERT_EQ(r.skills.size(), 1u);
    EXPECT_EQ(r.skills[0].name, "root");  // the root folder's name
}

TEST_F(SkillDiscovery, CatalogueOverProjectUserAndPathRoots) {
    // Project and user catalogues and an explicit folder, with overlaps.
    skill(".kivo/skills/deploy/SKILL.md", "deploy");
    skill(".kivo/skills/review/SKILL.md", "review");
    skill("agent/skills/deploy/SKILL.md", "deploy");  // loses to the project one
    skill("agent/skills/zeta/SKILL.md", "zeta");
    skill("extra/alpha/SKILL.md", "alpha");
    test_support::write_file(tmp / "extra/broken/SKILL.md", "---\nname: broken\n---\n");
    KIVO_LINK_OR_SKIP(tmp / "agent/skills/deploy", tmp / "extra/deploy");  // leaves the root
    KIVO_LINK_OR_SKIP(tmp / ".kivo/skills/review", tmp / "extra/review");  // leaves the root

    MergeState state;
    // The order of these calls sets the priority: project, then user, then path. Swapping the
    // first two would give `deploy` to the user copy.
    add_skills_dedup(load_skills_from_dir(kivo() / "skills", "project"), state);
    add_skills_dedup(load_skills_from_dir(tmp / "agent/skills", "user"), state);
    add_skills_dedup(load_skills_from_dir(tmp / "extra", "path"), state);
    add_skill_file_result(load_skill_file(tmp / "agent/skills/zeta/SKILL.md", "path"), state);  // kept file again
    add_skill_file_result(load_skill_file(tmp / "extra/broken/SKILL.md", "path"), state);
    // The finished catalogue lists skills by name and puts collisions after the other diagnostics,
    // so the `deploy` collision comes last although the second call already caused it.
    auto catalog = finish_catalog(std::move(state));

    std::vector<std::string> names, sources;
    for (const auto& s : catalog.skills) {
        names.push_back(s.name);
        sources.push_back(s.source);
    }
    // `zeta` was offered twice, from the user folder and as a direct file. The same path again is
    // no collision, and the first source, `user`, stays.
    EXPECT_EQ(names, (std::vector<std::string>{"alpha", "deploy", "review", "zeta"}));
    EXPECT_EQ(sources, (std::vector<std::string>{"path", "project", "project", "user"}));
    EXPECT_EQ(catalog.skills[1].file_path, kivo() / "skills/deploy/SKILL.md");

    // The links of the path root lead into other roots, outside it: skipped and said so.
    ASSERT_EQ(catalog.diagnostics.size(), 5u);
    EXPECT_EQ(catalog.diagnostics[0].message, "link leads outside the skill folder; skipped");
    EXPECT_EQ(catalog.diagnostics[0].path, tmp / "extra/deploy");
    EXPECT_EQ(catalog.diagnostics[1].path, tmp / "extra/review");
    EXPECT_EQ(catalog.diagnostics[2].message, "description is required");  // from the walk of extra
    EXPECT_EQ(catalog.diagnostics[3].message, "description is required");  // from the direct file
    EXPECT_EQ(catalog.diagnostics[3].path, tmp / "extra/broken/SKILL.md");
    const auto& c = catalog.diagnostics[4];
    EXPECT_EQ(c.message, "name \"deploy\" collision");
    EXPECT_EQ(c.kind, SkillDiagnosticKind::Collision);
    ASSERT_TRUE(c.collision);
    EXPECT_EQ(c.collision->resource_type, "skill");
    EXPECT_EQ(c.collision->name, "deploy");
    EXPECT_EQ(c.collision->winner_path, kivo() / "skills/deploy/SKILL.md");
    EXPECT_EQ(c.collision->loser_path, tmp / "agent/skills/deploy/SKILL.md");
    EXPECT_EQ(c.path, c.collision->loser_path);
}

// Neither file has a name, so both take `catalog` from the folder and collide within a single
// load. `one.md` is walked first and wins; `two.md` loses and gives the diagnostic its path.
TEST_F(SkillDiscovery, RootFilesWithoutNamesCollideOnTheRootName) {
    skill("catalog/one.md");
    skill("catalog/two.md");
    MergeState state;
    add_skills_dedup(load_skills_from_dir(tmp / "catalog", "path"), state);
    auto catalog = finish_catalog(std::move(state));
    ASSERT_EQ(catalog.skills.size(), 1u);
    EXPECT_EQ(catalog.skills[0].file_path, tmp / "catalog/one.md");
    ASSERT_EQ(catalog.diagnostics.size(), 1u);
    EXPECT_EQ(catalog.diagnostics[0].message, "name \"catalog\" collision");
    EXPECT_EQ(catalog.diagnostics[0].path, tmp / "catalog/two.md");
}

}  // namespace
