/*
 * Checks how one SKILL.md on disk becomes a skill plus a list of diagnostics. Each test writes its
 * input under the fixture's temporary folder, loads it, and compares the skill's fields and the
 * warnings. A missing description or an unreadable file yields no skill, while findings about
 * names, lengths and unknown fields leave the skill usable. The folder counts as much as the text,
 * since its name stands in for an absent name and is compared with a given one.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/kivo_tree.hpp"
#include "workspace/skills.hpp"

namespace {

using namespace workspace;

// Keeps the order and any duplicates, so comparing the result with a list also checks the order in
// which findings are reported.
std::vector<std::string> messages(const std::vector<SkillDiagnostic>& diagnostics) {
    std::vector<std::string> out;
    for (const auto& d : diagnostics) out.push_back(d.message);
    return out;
}

std::string repeat(std::string_view unit, std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) out += unit;
    return out;
}

constexpr std::string_view kInvalidChars =
    "name contains invalid characters (must be lowercase a-z, 0-9, hyphens only)";
constexpr std::string_view kEdgeHyphen = "name must not start or end with a hyphen";
constexpr std::string_view kDoubleHyphen = "name must not contain consecutive hyphens";

class SkillFile : public test_support::KivoTree {
protected:
    // Writes `<tmp>/skills/<folder>/SKILL.md` and loads it.
    SkillFileResult load(const std::string& folder, std::string_view text) {
        // Loads that share a folder reuse one path, so the latest text replaces the earlier one.
        const auto path = tmp / "skills" / folder / "SKILL.md";
        test_support::write_file(path, text);
        return load_skill_file(path, "project");
    }
};

TEST_F(SkillFile, ValidationFindings) {
    struct Case {
        std::string folder;
        std::string text;
        std::optional<std::string> name;  // nullopt: no skill
        std::vector<std::string> want;
    };
    const std::string name64 = repeat("a", 64);
    const std::string name65 = repeat("b", 65);
    // Findings come in a fixed order: unknown fields, description, name mismatch, name length,
    // then characters and hyphens. In the last row, 70 letters plus a hyphen make 71 characters,
    // over the limit of 64. Limits are inclusive and count characters, not bytes, so 1024
    // three-byte characters pass. An empty name line counts as a given name and fails to match the
    // folder, whereas leaving the line out takes the folder name.
    const Case cases[] = {
        {"ok", "---\nname: ok\ndescription: Does things\n---\nbody", "ok", {}},
        {"ok", "no front matter at all", std::nullopt, {"description is required"}},
        {"ok", "---\nname: ok\ndescription: x\n", std::nullopt, {"description is required"}},
        {"ok", "---\nname: ok\ndescription:    \n---\n", std::nullopt, {"description is required"}},
        {"ok", "---\nname: ok\ndescription: \"   \"\n---\n", std::nullopt, {"description is required"}},
        {"ok",
         "---\nname: ok\nextra: 1\n---\n",
         std::nullopt,
         {"unknown frontmatter field \"extra\"", "description is required"}},
        {"ok", "---\ndescription: " + repeat("d", 1024) + "\n---\n", "ok", {}},
        {"ok", "---\ndescription: " + repeat("中", 1024) + "\n---\n", "ok", {}},
        {"ok",
         "---\ndescription: " + repeat("d", 1025) + "\n---\n",
         "ok",
         {"description exceeds 1024 characters (1025)"}},
        {name64, "---\ndescription: d\n---\n", name64, {}},
        {name65, "---\ndescription: d\n---\n", name65, {"name exceeds 64 characters (65)"}},
        {"My_Skill", "---\ndescription: d\n---\n", "My_Skill", {std::string(kInvalidChars)}},
        {"folder", "---\nname:\ndescription: d\n---\n", "", {"name \"\" does not match parent directory \"folder\""}},
        {"-a--b-", "---\ndescription: d\n---\n", "-a--b-", {std::string(kEdgeHyphen), std::string(kDoubleHyphen)}},
        {"folder",
         "---\nname: \"'Bad Name!'\"\ndescription: d\n---\n",
         "Bad Name!",
         {"name \"Bad Name!\" does not match parent directory \"folder\"", std::string(kInvalidChars)}},
        {"folder",
         "---\nName: x\ndescription: " + repeat("d", 1030) + "\nname: " + repeat("z", 70) + "-\n---\n",
         repeat("z", 70) + "-",
         {"unknown frontmatter field \"Name\"", "description exceeds 1024 characters (1030)",
          fmt::format("name \"{}-\" does not match parent directory \"folder\"", repeat("z", 70)),
          "name exceeds 64 characters (71)", std::string(kEdgeHyphen)}},
    };
    for (const auto& c : cases) {
        auto r = load(c.folder, c.text);
        EXPECT_EQ(messages(r.diagnostics), c.want) << c.folder << ": " << c.text.substr(0, 60);
        // Ends the test on a mismatch, because the comparison below dereferences both optionals.
        ASSERT_EQ(r.skill.has_value(), c.name.has_value()) << c.text.substr(0, 60);
        if (r.skill) {
            EXPECT_EQ(r.skill->name, *c.name);
        }
        for (const auto& d : r.diagnostics) {
            EXPECT_EQ(d.kind, SkillDiagnosticKind::Warning);
            EXPECT_EQ(d.path, tmp / "skills" / c.folder / "SKILL.md");
            EXPECT_FALSE(d.collision);
        }
    }
}

TEST_F(SkillFile, SkillFields) {
    auto r =
        load("deploy", "---\nname: deploy\ndescription: Ship it \"now\" today\ndisable-model-invocation: TRUE\n---\n");
    ASSERT_TRUE(r.skill);
    EXPECT_EQ(*r.skill, (LoadedSkill{"deploy", "Ship it \"now\" today", tmp / "skills/deploy/SKILL.md",
                                     tmp / "skills/deploy", "project", true}));

    struct Case {
        std::string line;
        bool want;
    };
    // The raw value ends in two quotes and both go, while the quote before the inner word is not
    // at an edge and stays.
    auto quoted = load("deploy", "---\ndescription: \"Ship it \"now\"\"\n---\n");
    ASSERT_TRUE(quoted.skill);
    EXPECT_EQ(quoted.skill->description, "Ship it \"now");  // every leading and trailing quote goes

    // Letter case and surrounding quotes do not matter, but the word itself must be true, so yes
    // and true! leave the flag off. The key with underscores is a different key and has no effect
    // on the flag.
    const Case flags[] = {{"disable-model-invocation: \"true\"", true}, {"disable-model-invocation: True", true},
                          {"disable-model-invocation: yes", false},     {"disable-model-invocation: true!", false},
                          {"disable_model_invocation: true", false},    {"", false}};
    for (const auto& c : flags) {
        auto f = load("flag", "---\ndescription: d\n" + c.line + "\n---\n");
        ASSERT_TRUE(f.skill) << c.line;
        EXPECT_EQ(f.skill->disable_model_invocation, c.want) << c.line;
    }
}

TEST_F(SkillFile, UnreadableFiles) {
    // The byte 0xFF cannot occur in UTF-8, so this file exists but does not hold valid text.
    test_support::write_file(tmp / "bad" / "SKILL.md", "---\ndescription: \xff\n---\n");
    std::filesystem::create_directories(tmp / "dir.md");
    // Bad text, a missing file and a directory give the same message, so the path is what tells
    // them apart.
    for (const auto& path : {tmp / "bad" / "SKILL.md", tmp / "missing.md", tmp / "dir.md"}) {
        auto r = load_skill_file(path, "path");
        EXPECT_FALSE(r.skill);
        ASSERT_EQ(messages(r.diagnostics), std::vector<std::string>{"failed to parse skill file"});
        EXPECT_EQ(r.diagnostics[0].path, path);
    }
}

TEST_F(SkillFile, RelativePathWithoutParent) {
    test_support::write_file(tmp / "SKILL.md", "---\ndescription: d\n---\n");
    // A bare file name is resolved against the current directory, so the test needs that to be
    // tmp. The path has no parent folder, which makes the fallback name empty; nothing mismatches,
    // so there is no warning, and the base directory becomes a dot.
    auto r = load_skill_file("SKILL.md", "path");
    ASSERT_TRUE(r.skill);
    EXPECT_EQ(r.skill->base_dir, ".");
    EXPECT_EQ(r.skill->name, "");
    EXPECT_TRUE(r.diagnostics.empty());
}

}  // namespace
