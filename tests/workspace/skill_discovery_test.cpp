#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/kivo_tree.hpp"
#include "workspace/skills.hpp"
#include "support/links.hpp"

namespace {

using namespace workspace;
namespace fs = std::filesystem;

std::string skill_text(std::string_view name) {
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
    EXPECT_EQ(relative_paths(r.skills),
              (std::vector<std::string>{"root/README.md", "root/a.md", "root/b.md", "root/SKILL.md/SKILL.md",
                                        "root/Zeta/SKILL.md", "root/alpha/SKILL.md", "root/alpha/deeper/SKILL.md"}));
    for (const auto& s : r.skills) EXPECT_EQ(s.source, "project");
}

TEST_F(SkillDiscovery, MissingOrPlainRootsGiveNothing) {
    test_support::write_file(tmp / "plain", "x");
    for (const auto& root : {tmp / "missing", tmp / "plain"}) {
        auto r = load_skills_from_dir(root, "user");
        EXPECT_TRUE(r.skills.empty());
        EXPECT_TRUE(r.diagnostics.empty());
    }
}

TEST_F(SkillDiscovery, LinkedFoldersAreWalkedOnceAndCyclesEnd) {
    skill("real/one/SKILL.md", "one");
    fs::create_directories(tmp / "root");
    KIVO_LINK_OR_SKIP(tmp / "real", tmp / "root" / "link1");
    KIVO_LINK_OR_SKIP(tmp / "real", tmp / "root" / "link2");
    KIVO_LINK_OR_SKIP(tmp / "root", tmp / "real" / "back");  // a cycle
    KIVO_LINK_OR_SKIP(tmp / "nowhere", tmp / "root" / "broken.md");
    KIVO_LINK_OR_SKIP(tmp / "real" / "one" / "SKILL.md", tmp / "root" / "linked.md");

    auto r = load_skills_from_dir(tmp / "root", "path");
    EXPECT_EQ(relative_paths(r.skills), (std::vector<std::string>{"root/linked.md", "root/link1/one/SKILL.md"}));
    ASSERT_EQ(r.diagnostics.size(), 1u);  // the linked file sits in "root" but is named "one"
    EXPECT_EQ(r.diagnostics[0].message, "name \"one\" does not match parent directory \"root\"");
}

TEST_F(SkillDiscovery, DiagnosticsOfTheWalkKeepFileOrder) {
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
    KIVO_LINK_OR_SKIP(tmp / "agent/skills/deploy", tmp / "extra/deploy");  // the loser again
    KIVO_LINK_OR_SKIP(tmp / ".kivo/skills/review", tmp / "extra/review");  // a kept file again

    MergeState state;
    add_skills_dedup(load_skills_from_dir(kivo() / "skills", "project"), state);
    add_skills_dedup(load_skills_from_dir(tmp / "agent/skills", "user"), state);
    add_skills_dedup(load_skills_from_dir(tmp / "extra", "path"), state);
    add_skill_file_result(load_skill_file(tmp / "agent/skills/zeta/SKILL.md", "path"), state);  // kept file again
    add_skill_file_result(load_skill_file(tmp / "extra/broken/SKILL.md", "path"), state);
    auto catalog = finish_catalog(std::move(state));

    std::vector<std::string> names, sources;
    for (const auto& s : catalog.skills) {
        names.push_back(s.name);
        sources.push_back(s.source);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"alpha", "deploy", "review", "zeta"}));
    EXPECT_EQ(sources, (std::vector<std::string>{"path", "project", "project", "user"}));
    EXPECT_EQ(catalog.skills[1].file_path, kivo() / "skills/deploy/SKILL.md");

    ASSERT_EQ(catalog.diagnostics.size(), 4u);
    EXPECT_EQ(catalog.diagnostics[0].message, "description is required");  // from the walk of extra
    EXPECT_EQ(catalog.diagnostics[1].message, "description is required");  // from the direct file
    EXPECT_EQ(catalog.diagnostics[1].path, tmp / "extra/broken/SKILL.md");
    for (std::size_t i : {2u, 3u}) {
        const auto& c = catalog.diagnostics[i];
        EXPECT_EQ(c.message, "name \"deploy\" collision");
        EXPECT_EQ(c.kind, SkillDiagnosticKind::Collision);
        ASSERT_TRUE(c.collision);
        EXPECT_EQ(c.collision->resource_type, "skill");
        EXPECT_EQ(c.collision->name, "deploy");
        EXPECT_EQ(c.collision->winner_path, kivo() / "skills/deploy/SKILL.md");
        EXPECT_EQ(c.collision->loser_path, c.path);
    }
    EXPECT_EQ(catalog.diagnostics[2].path, tmp / "agent/skills/deploy/SKILL.md");
    EXPECT_EQ(catalog.diagnostics[3].path, tmp / "extra/deploy/SKILL.md");  // reported again via the later root
}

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
