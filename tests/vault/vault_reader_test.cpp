/*
 * Checks how list_snapshots and list_branches turn a folder of JSON files into records. Each test
 * lays out a small tree under kivo()/vault, lists one system id and compares the record ids that
 * come back. Files that do not qualify are dropped without an error, so a wrong filter shows up
 * only as an extra or absent id. The expected order of equal timestamps is taken from a second
 * walk over the same folder.
 */
#include "vault/vault_reader.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/kivo_tree.hpp"

namespace {

using namespace vault;

// Doubled braces come out of fmt as single ones. Both arguments go in unescaped, which lets a test
// plant a raw invalid byte in the id.
std::string snapshot(std::string_view id, std::string_view created_at) {
    return fmt::format(
        R"({{"id":"{}","system_id":"sys","kind":"manual","created_at":"{}","system":{{"id":"sys"}},)"
        R"("scopes":{{"system_config":true,"team_blueprint":true,"prompt_assignments":true,"memory_stores":true,)"
        R"("permissions":true,"bindings":true,"automations":true,"artifact_index":true}}}})",
        id, created_at);
}

std::string branch(std::string_view id) {
    return fmt::format(
        R"({{"id":"{}","system_id":"sys","name":"n","parent_snapshot_id":"p","created_at":"c","is_active":false}})",
        id);
}

template <class T>
std::vector<std::string> ids(const std::vector<T>& records) {
    std::vector<std::string> out;
    for (const auto& r : records) out.push_back(r.id);
    return out;
}

class VaultFolder : public test_support::KivoTree {
protected:
    std::filesystem::path root() const { return kivo() / "vault"; }
};

TEST_F(VaultFolder, OnlyFilesWithTheJsonExtensionAreRead) {
    put("vault/sys/snapshots/a.json", snapshot("a", "1"));
    put("vault/sys/snapshots/b.JSON", snapshot("b", "1"));
    put("vault/sys/snapshots/.json", snapshot("hidden", "1"));
    put("vault/sys/snapshots/c.json.bak", snapshot("bak", "1"));
    // This put makes d.json a folder: its name has the right extension, yet it is neither read nor
    // searched.
    put("vault/sys/snapshots/d.json/e.json", snapshot("nested", "1"));
    put("vault/sys/snapshots/f.json", snapshot("bad\xff", "1"));
    put("vault/sys/snapshots/g.json", "{\"id\":");
    put("vault/sys/branches/a.b.json", branch("ab"));
    put("vault/sys/branches/x.json", "[]");
    EXPECT_EQ(ids(list_snapshots(root(), "sys")), std::vector<std::string>{"a"});
    EXPECT_EQ(ids(list_branches(root(), "sys")), std::vector<std::string>{"ab"});
}

TEST_F(VaultFolder, SnapshotsNewestFirstBranchesInListingOrder) {
    // created_at is compared as text, not as a time. "T9" sorts above "T10" and "T09" because '9'
    // > '1' > '0', and "2024-05-02" falls below the longer text it begins.
    put("vault/sys/snapshots/1.json", snapshot("may1", "2024-05-01T09:00:00Z"));
    put("vault/sys/snapshots/2.json", snapshot("may2", "2024-05-02T08:00:00Z"));
    put("vault/sys/snapshots/3.json", snapshot("t9", "2024-05-01T9:00:00Z"));
    put("vault/sys/snapshots/4.json", snapshot("t10", "2024-05-01T10:00:00Z"));
    put("vault/sys/snapshots/5.json", snapshot("short", "2024-05-02"));
    for (int i = 0; i < 6; ++i) {
        put(fmt::format("vault/sys/snapshots/eq{}.json", i), snapshot(fmt::format("eq{}", i), "0"));
        put(fmt::format("vault/sys/branches/b{}.json", i), branch(fmt::format("b{}", i)));
    }
    const auto got = ids(list_snapshots(root(), "sys"));
    ASSERT_EQ(got.size(), 11u);
    EXPECT_EQ(std::vector<std::string>(got.begin(), got.begin() + 5),
              (std::vector<std::string>{"may2", "short", "t9", "t10", "may1"}));

    // The platform decides the listing order, so it is read here rather than written down. The six
    // "0" records must appear in that same order after sorting.
    auto snapshots = workspace::DirListing::open(root() / "sys" / "snapshots");
    ASSERT_TRUE(snapshots);
    std::vector<std::string> equal_in_listing_order;
    while (auto s = read_next_snapshot(*snapshots))
        if (s->created_at == "0") equal_in_listing_order.push_back(s->id);
    EXPECT_EQ(std::vector<std::string>(got.begin() + 5, got.end()), equal_in_listing_order);

    auto branches = workspace::DirListing::open(root() / "sys" / "branches");
    ASSERT_TRUE(branches);
    std::vector<std::string> branch_listing;
    while (auto b = read_next_branch(*branches)) branch_listing.push_back(b->id);
    EXPECT_EQ(branch_listing.size(), 6u);
    EXPECT_EQ(ids(list_branches(root(), "sys")), branch_listing);
}

TEST_F(VaultFolder, MissingFoldersAndHostileIdsGiveEmptyLists) {
    // These records are bait: an id resolving to the vault folder would find the first two, and
    // one resolving to its parent the next two.
    put("vault/snapshots/direct.json", snapshot("no_system_folder", "1"));
    put("vault/branches/direct.json", branch("no_system_folder"));
    put("snapshots/in_kivo.json", snapshot("in_kivo", "1"));
    put("branches/in_kivo.json", branch("in_kivo"));
    put("vault/sys/snapshots", "a plain file");
    // The NUL entry needs an explicit length, or the string would end at the dot. "sys" is a
    // well-formed id, but its snapshots entry is a plain file and it has no branches folder.
    const std::string ids_to_try[] = {
        "",        ".",  "..", "../vault", "sys/..", "/", root().string(), "..\\vault", "C:", std::string(".\0", 2),
        "missing", "sys"};
    for (const auto& id : ids_to_try) {
        EXPECT_TRUE(list_snapshots(root(), id).empty()) << id;
        EXPECT_TRUE(list_branches(root(), id).empty()) << id;
    }
}

}  // namespace
