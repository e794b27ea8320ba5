/*
 * Checks how leftover temporary files of atomic replacement are recognised and removed. A name
 * must match the target exactly and the file must be old enough, so copies of other targets and
 * recent ones stay. The cases set modification times back instead of waiting, and the last one
 * shows that a replacement does this clean-up itself.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/atomic_file.hpp"
#include "platform/stale_temps.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(StaleTemps, OnlyTheTargetsOwnTemporaryNamesMatch) {
    struct Case {
        const char* name;
        bool ours;
    };
    // The accepted form is a dot, the target's name, a dot, sixteen lowercase hex digits and
    // ".tmp". Uppercase digits, fifteen digits or a longer ending are rejected.
    const Case cases[] = {
        {".auth.json.0123456789abcdef.tmp", true},
        {".auth.json.0123456789ABCDEF.tmp", false},
        {".auth.json.0123456789abcde.tmp", false},
        {".auth.json.0123456789abcdef.tmpx", false},
        {"auth.json.0123456789abcdef.tmp", false},
        {".settings.json.0123456789abcdef.tmp", false},
        {".auth.json", false},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::is_temp_name_for(c.name, "auth.json"), c.ours) << c.name;
}

TEST(StaleTemps, RemovesOwnTemporaryFilesPastTheAgeAndNothingElse) {
    test_support::TempDir dir;
    const auto target = dir / "s.jsonl";
    const auto old_temp = dir / ".s.jsonl.00000000000000aa.tmp";
    const auto new_temp = dir / ".s.jsonl.00000000000000bb.tmp";
    const auto other = dir / ".t.jsonl.00000000000000cc.tmp";
    for (const auto& p : {target, old_temp, new_temp, other}) test_support::write_file(p, "x");
    // A directory with a matching name must survive and must not be counted.
    fs::create_directory(dir / ".s.jsonl.00000000000000dd.tmp");
    // new_temp is left out here, so it stays younger than the 60 s limit and survives the first
    // call.
    for (const auto& p : {target, old_temp, other}) fs::last_write_time(p, fs::last_write_time(p) - 5min);

    // Of the three aged files, only old_temp also has a name belonging to the target.
    EXPECT_EQ(platform::remove_stale_temps(target, 60s), 1u);
    EXPECT_FALSE(fs::exists(old_temp));
    EXPECT_TRUE(fs::exists(new_temp));
    EXPECT_TRUE(fs::exists(other));
    EXPECT_TRUE(fs::exists(target));
    EXPECT_TRUE(fs::is_directory(dir / ".s.jsonl.00000000000000dd.tmp"));

    // With no age limit (the caller holds the lock), every one of ours goes.
    EXPECT_EQ(platform::remove_stale_temps(target, 0s), 1u);
    EXPECT_FALSE(fs::exists(new_temp));
    EXPECT_TRUE(fs::exists(other));
}

TEST(StaleTemps, AnAtomicReplaceClearsCopiesOlderThanAMinute) {
    test_support::TempDir dir;
    const auto target = dir / "plain.json";
    const auto stale = dir / ".plain.json.00000000000000aa.tmp";
    const auto young = dir / ".plain.json.00000000000000bb.tmp";
    test_support::write_file(stale, "x");
    test_support::write_file(young, "y");
    // Two minutes is past the one-minute limit, while the other copy was written just now and
    // could belong to a replacement still running.
    fs::last_write_time(stale, fs::last_write_time(stale) - 2min);
    ASSERT_TRUE(platform::replace_file_atomically(target, "{}"));
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(young));
    EXPECT_EQ(test_support::read_file(target), "{}");
}

}  // namespace
