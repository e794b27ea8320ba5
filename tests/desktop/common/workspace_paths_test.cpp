/*
 * Checks the short label shown for a path, and that the workspace folder is reported with links
 * resolved. A label is normally the last component; the whole path, made printable and shortened,
 * stands in when that component is missing or not valid Unicode.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "desktop/common/text.hpp"
#include "desktop/common/workspace_paths.hpp"
#include "platform/environment.hpp"
#include "support/temp_dir.hpp"
#include "support/links.hpp"

namespace {

namespace fs = std::filesystem;

TEST(PathLabel, LastComponentOrShortenedWholePath) {
    EXPECT_EQ(desktop::path_label("/home/me/projects/kivo"), "kivo");
    EXPECT_EQ(desktop::path_label("/home/me/projects/kivo/"), "kivo");
    EXPECT_EQ(desktop::path_label("/home/me/notes.md"), "notes.md");
    // A final "." is skipped, so the folder before it gives the name.
    EXPECT_EQ(desktop::path_label("relative/dir/."), "dir");
    EXPECT_EQ(desktop::path_label("/"), "/");  // a root has no name
    EXPECT_EQ(desktop::path_label(platform::path_from_utf8("/home/中文目录")), "中文目录");

    // A final ".." gives no name, so the whole path of 65 characters is shortened. With a limit of
    // 42 that leaves 20 characters, an ellipsis and 20 more, 41 in all.
    const std::string deep = "/" + std::string(30, 'a') + "/" + std::string(30, 'b') + "/..";
    const std::string label = desktop::path_label(deep);
    EXPECT_EQ(desktop::char_count(label), 41u);
    EXPECT_EQ(label, desktop::truncate_middle(deep, 42));
}

TEST(PathLabel, NameThatIsNotUnicodeFallsBackToTheLossyPath) {
#ifdef _WIN32
    // Windows names are UTF-16: the counterpart of a stray byte is an unpaired surrogate.
    const fs::path bad = fs::path(L"C:\\tmp") / std::wstring(L"bad\xD800name");
    EXPECT_EQ(desktop::path_label(bad), "C:\\tmp\\bad\uFFFDname");
    EXPECT_EQ(desktop::path_label("C:\\"), "C:\\");  // a drive has no name either
#else
    const fs::path bad = fs::path("/tmp") / std::string("bad\xFF" "name");
    // The fallback shows the whole path, not just the name, with U+FFFD for the stray byte.
    EXPECT_EQ(desktop::path_label(bad), "/tmp/bad\uFFFDname");
#endif
}

TEST(WorkspaceDir, ResolvesLinksOfTheCurrentDirectory) {
    test_support::TempDir temp;
    fs::create_directory(temp / "real");
    KIVO_LINK_OR_SKIP(temp / "real", temp / "link");
    // The working directory belongs to the whole process, so it is put back before the check and
    // before the temporary folder goes away.
    const fs::path saved = fs::current_path();
    fs::current_path(temp / "link");
    const fs::path resolved = desktop::workspace_dir();
    fs::current_path(saved);
    EXPECT_EQ(resolved, fs::canonical(temp / "real"));
}

}  // namespace
