/*
 * Checks the folder side of artifacts: list_artifacts reads a system's records newest first, and
 * write_artifact stores one record as <system_id>/<id>.json under the library. The reader skips
 * unreadable files and treats an unusable system id as an empty result, while the writer reports
 * an error for such ids. Tests build their input with put or with the writer itself, then look at
 * both the returned value and the disk. Several of them also check that a refused write leaves
 * nothing behind.
 */
#include "workspace/artifact_library.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/kivo_tree.hpp"

namespace {

using namespace workspace;

// Carries the six fields a record cannot do without; the rest take their defaults. The id is
// inserted unescaped, so a raw byte such as \xff reaches the file as it is.
std::string record(std::string_view id, std::string_view created_at) {
    return fmt::format(
        R"({{"id":"{}","system_id":"sys","task_summary":"t","status":"draft","created_at":"{}","updated_at":"u"}})", id,
        created_at);
}

// Keeps the order of the list, so the comparisons below check sorting as well as membership.
std::vector<std::string> ids(const std::vector<Artifact>& records) {
    std::vector<std::string> out;
    for (const auto& r : records) out.push_back(r.id);
    return out;
}

class ArtifactLibrary : public test_support::KivoTree {
protected:
    std::filesystem::path library() const { return kivo() / "artifacts"; }
};

TEST_F(ArtifactLibrary, ReadsFilesWithTheJsonExtensionOnly) {
    put("artifacts/sys/a.json", record("a", "1"));
    put("artifacts/sys/a.b.json", record("a.b", "2"));
    // The last dot decides: "..json" has the extension ".json", while ".json" further down is a
    // name with a leading dot and no extension.
    put("artifacts/sys/..json", record("dotdot", "3"));
    put("artifacts/sys/.tmp_left.json", record("left", "4"));  // an interrupted write's leftover is a record
    put("artifacts/sys/upper.JSON", record("upper", "5"));
    put("artifacts/sys/a.json.bak", record("bak", "5"));
    put("artifacts/sys/json", record("bare", "5"));
    put("artifacts/sys/.json", record("hidden", "5"));
    put("artifacts/sys/x.json/inner.json", record("nested", "5"));
    // One damaged file must not fail the listing. The call still succeeds, and the text after a
    // complete object in trailing.json costs only that record.
    put("artifacts/sys/broken.json", "{");
    put("artifacts/sys/bad_utf8.json", record("bad\xff", "5"));
    put("artifacts/sys/trailing.json", record("trailing", "5") + "x");

    auto listed = list_artifacts(library(), "sys");
    ASSERT_TRUE(listed);
    // The times run "4", "3", "2", "1". Most of the files to be skipped carry "5", so one read by
    // mistake would come first.
    EXPECT_EQ(ids(*listed), (std::vector<std::string>{"left", "dotdot", "a.b", "a"}));
}

TEST_F(ArtifactLibrary, NewestFirstStableAndPrefixesAfterLongerTexts) {
    // Times are ordered as text, descending. The day decides first; within 1 May the hour texts
    // "9", "10" and "09" sort in that order by their first character, and a text that is a prefix
    // of another comes after it.
    put("artifacts/sys/1.json", record("may1", "2024-05-01T09:00:00Z"));
    put("artifacts/sys/2.json", record("may2", "2024-05-02T08:00:00Z"));
    put("artifacts/sys/3.json", record("prefix", "2024-05-02"));
    put("artifacts/sys/4.json", record("nine", "2024-05-01T9:00:00Z"));
    put("artifacts/sys/5.json", record("ten", "2024-05-01T10:00:00Z"));
    for (int i = 0; i < 6; ++i) put(fmt::format("artifacts/sys/eq{}.json", i), record(fmt::format("eq{}", i), "0"));

    auto listed = list_artifacts(library(), "sys");
    ASSERT_TRUE(listed);
    const auto got = ids(*listed);
    ASSERT_EQ(got.size(), 11u);
    EXPECT_EQ(std::vector<std::string>(got.begin(), got.begin() + 5),
              (std::vector<std::string>{"may2", "prefix", "nine", "ten", "may1"}));

    // Equal times keep the platform's listing order.
    auto listing = workspace::DirListing::open(library() / "sys");
    ASSERT_TRUE(listing);
    std::vector<std::string> listing_order;
    // Filtering on "0" leaves out the five dated records, whose place in the listing says nothing
    // about the sort.
    while (auto r = read_next_artifact(*listing))
        if (r->created_at == "0") listing_order.push_back(r->id);
    EXPECT_EQ(std::vector<std::string>(got.begin() + 5, got.end()), listing_order);
}

TEST_F(ArtifactLibrary, MissingFolderIsEmptyAndAPlainFileIsAnError) {
    auto missing = list_artifacts(library(), "nobody");
    ASSERT_TRUE(missing);
    EXPECT_TRUE(missing->empty());

    // A folder that does not exist means no artifacts yet, but a path that exists and cannot be
    // listed is reported. list_snapshots differs here: it returns an empty list for a plain file.
    put("artifacts/file_sys", "plain");
    auto plain = list_artifacts(library(), "file_sys");
    ASSERT_FALSE(plain);
    EXPECT_EQ(plain.error().kind(), error::Error::Kind::Io);
    EXPECT_TRUE(plain.error().display().starts_with("IO error: ")) << plain.error().display();
}

TEST_F(ArtifactLibrary, HostileSystemIdsNameNoFolder) {
    // Each record sits where a carelessly joined id would lead: "" or "sys/.." to the library
    // itself, ".." to its parent, and "sys" cut at its NUL to the real folder. The call must
    // succeed with no records, not fail.
    put("artifacts/direct.json", record("in_library_root", "1"));
    put("outside.json", record("in_kivo", "1"));
    put("artifacts/sys/ok.json", record("ok", "1"));
    const std::string hostile[] = {
        "", ".", "..", "../artifacts", "sys/..", "/", library().string(), "sys\\..", "C:", std::string("sys\0", 4)};
    for (const auto& id : hostile) {
        auto listed = list_artifacts(library(), id);
        ASSERT_TRUE(listed) << id;
        EXPECT_TRUE(listed->empty()) << id;
    }
}

TEST_F(ArtifactLibrary, WriterPlacesTheExactBytesAndReplacesWhole) {
    Artifact a;
    a.id = "desktop_task_1";
    a.system_id = "sys_w";
    a.task_summary = "first";
    a.created_at = "2024-05-02T13:05:09.042Z";
    a.updated_at = a.created_at;
    auto path = write_artifact(library(), a);
    ASSERT_TRUE(path) << path.error().display();
    EXPECT_EQ(*path, library() / "sys_w" / "desktop_task_1.json");
    EXPECT_EQ(test_support::read_file(*path), a.to_written_form());
    // The tags come last and are empty here, so the text ends in "[]", a line break and the brace,
    // with no newline after it.
    EXPECT_TRUE(test_support::read_file(*path).ends_with("]\n}"));

    // The ids are unchanged, so the second write goes to the same path and must replace the first
    // record.
    a.task_summary = "second";
    ASSERT_TRUE(write_artifact(library(), a));
    auto listed = list_artifacts(library(), "sys_w");
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed->size(), 1u);  // no temporary file left behind
    EXPECT_EQ(listed->front(), a);
    // Counts every entry in the folder whatever its name, which the listing cannot do because it
    // passes over other extensions.
    EXPECT_EQ(
        std::distance(std::filesystem::directory_iterator(library() / "sys_w"), std::filesystem::directory_iterator()),
        1);
}

TEST_F(ArtifactLibrary, WriterNeverWritesThroughALinkedFolder) {
    const auto outside = tmp / "outside";
    std::filesystem::create_directories(outside);
    Artifact a;
    a.id = "desktop_task_1";
    a.system_id = "sys_w";
    // The first round makes the system folder a link, the second the topmost folder above the
    // library. A check of the last folder alone would miss the second.
    for (const auto& linked : {library() / "sys_w", kivo()}) {
        // Clears the previous round's link. remove_all deletes a link without following it, so the
        // outside folder survives.
        std::filesystem::remove_all(kivo());
        std::filesystem::create_directories(linked.parent_path());
        std::error_code ec;
        std::filesystem::create_directory_symlink(outside, linked, ec);
        // Some platforms need a special right to create links, so the test is skipped there
        // instead of failing.
        if (ec) GTEST_SKIP() << "links cannot be made here";
        auto r = write_artifact(library(), a);
        ASSERT_FALSE(r) << linked;
        EXPECT_NE(r.error().display().find(" is a link"), std::string::npos) << r.error().display();
        EXPECT_TRUE(std::filesystem::is_empty(outside)) << linked;
    }
}

TEST_F(ArtifactLibrary, WriterRefusesHostileIdsAndWritesNothing) {
    Artifact a;
    a.task_summary = "t";
    struct Case {
        std::string system_id;
        std::string id;
    };
    // The first six rows vary the system id and the others the artifact id, as both become parts
    // of the path. The NUL case needs its explicit length of 3.
    const Case cases[] = {
        {"..", "x"}, {"../escape", "x"}, {"", "x"},       {".", "x"},     {"/tmp", "x"},
        {"sys", ""}, {"sys", ".."},      {"sys", "../x"}, {"sys", "a/b"}, {"sys", std::string("a\0b", 3)},
    };
    // Ids are checked before any folder is made. The final check relies on this, and on no put
    // call in this test creating kivo() beforehand.
    for (const auto& c : cases) {
        a.system_id = c.system_id;
        a.id = c.id;
        auto r = write_artifact(library(), a);
        ASSERT_FALSE(r) << c.system_id << " / " << c.id;
        EXPECT_EQ(r.error().kind(), error::Error::Kind::Validation);
    }
    // Nothing at all was created: not the library, not a folder beside it.
    EXPECT_FALSE(std::filesystem::exists(kivo()));
}

TEST_F(ArtifactLibrary, WriterReportsFolderFailures) {
    // The ids are valid, so the failure comes from making a folder beneath a plain file and must
    // be Io, not Validation.
    put("artifacts", "a plain file where the library should be");
    Artifact a;
    a.id = "x";
    a.system_id = "sys";
    auto r = write_artifact(library(), a);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind(), error::Error::Kind::Io);
}

}  // namespace
