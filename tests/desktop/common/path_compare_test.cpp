/*
 * Checks the helpers that decide whether two paths mean the same place, whether one lies inside
 * another, and what name to show for a path. The tests mix paths that exist with ones that do not,
 * because existing paths are resolved through the file system while missing ones can be compared
 * by their spelling alone. Relative paths in these tests count on the fixture's folder being the
 * working directory.
 */
#include <gtest/gtest.h>

#include <vector>

#include "desktop/common/path_compare.hpp"
#include "desktop/common/path_text.hpp"
#include "support/kivo_tree.hpp"
#include "support/links.hpp"

namespace desktop {
namespace {

namespace fs = std::filesystem;

class PathCompare : public test_support::KivoTree {};

TEST_F(PathCompare, DedupKeepsTheFirstSpellingOfOnePlace) {
    fs::create_directories(tmp / "skills" / "one");
    // The first three entries are one existing folder, and the relative spelling is kept because
    // it comes first. "Missing" and "missing" do not exist, so their case keeps them apart, while
    // the trailing slash of the last entry makes no difference.
    const std::vector<fs::path> given{"skills/one", tmp / "skills" / "one", tmp / "skills" / "." / "one" / "",
                                      tmp / "Missing", tmp / "missing", tmp / "missing/"};
    const std::vector<fs::path> expected{"skills/one", tmp / "Missing", tmp / "missing"};
    EXPECT_EQ(dedup_paths(given), expected);
}

TEST_F(PathCompare, EquivalenceIgnoresSeparatorsButNotCase) {
    fs::create_directories(tmp / "dir");
    EXPECT_TRUE(paths_equivalent(tmp / "dir", path_text(tmp / "dir") + "/"));
    // Doubled separators and "." are ignored even though nothing exists at this path.
    EXPECT_TRUE(paths_equivalent(tmp / "nowhere", path_text(tmp.path()) + "//nowhere/./"));
    EXPECT_FALSE(paths_equivalent(tmp / "nowhere", tmp / "NoWhere"));
    KIVO_LINK_OR_SKIP(tmp / "dir", tmp / "link");
    // A link equals the folder it points to, as both resolve to one place.
    EXPECT_TRUE(paths_equivalent(tmp / "link", tmp / "dir"));
}

TEST_F(PathCompare, WithinComparesWholeComponents) {
    fs::create_directories(tmp / "ab" / "c");
    fs::create_directories(tmp / "abc");
    EXPECT_TRUE(path_is_within(tmp / "ab" / "c", tmp / "ab"));
    // A path counts as within itself, and a trailing slash on the base changes nothing.
    EXPECT_TRUE(path_is_within(tmp / "ab", tmp / "ab/"));
    // "abc" starts with the letters "ab", so a plain text prefix test would wrongly accept it.
    EXPECT_FALSE(path_is_within(tmp / "abc", tmp / "ab"));
    EXPECT_FALSE(path_is_within(tmp / "ab", tmp / "ab" / "c"));
    test_support::write_file(tmp / "ab" / "c" / "SKILL.md", "x");
    EXPECT_TRUE(path_is_within("ab/c/SKILL.md", tmp / "ab"));  // made canonical from the working directory
    EXPECT_FALSE(path_is_within("ab/c/missing.md", tmp / "ab"));  // a missing path stays relative
}

TEST_F(PathCompare, DisplayNameFallsBackWithoutALastComponent) {
    struct Case {
        std::string_view path;
        std::string_view expected;
    };
    // A trailing slash is ignored, but a root, an empty path and a final ".." have no name to
    // show. Elsewhere than on Windows a name that is not UTF-8 takes the fallback too.
    const Case cases[] = {
        {"/work/project", "project"}, {"/work/project/", "project"}, {"file.jsonl", "file.jsonl"},
        {"/", "fallback"},            {"", "fallback"},              {"/work/..", "fallback"},
#ifdef _WIN32
        // Text becomes a UTF-16 path there, the stray byte a replacement character.
        {"/work/\xff", "\uFFFD"},
#else
        {"/work/\xff", "fallback"},
#endif
    };
    for (const auto& c : cases) EXPECT_EQ(path_display_name(c.path, "fallback"), c.expected) << c.path;
}

}  // namespace
}  // namespace desktop
