/*
 * Checks the four memory views (tiers, posture, partitions and detail) against hand-built
 * workbench records. The fill helper loads entries into a record's partitions, memory_app wraps
 * the records in a snapshot and picks the selected partition kind, and the view returns a tree
 * that is searched for texts, button messages and styles. The tiers view also takes a context
 * whose folder probe is faked, so no test depends on real folders. Totals come from two places,
 * the entry lists and a separately stored frozen count, and tests set these apart on purpose.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "desktop/views/automation_sections_library.hpp"
#include "desktop/views/workbench_paths.hpp"
#include "ui/testing.hpp"
#include "workbench_fixture.hpp"

namespace memory_cards_test {

using desktop::ControlSection;
using desktop::ControlWorkbenchSystem;
using desktop::DesktopApp;
using desktop::DesktopMessage;
using desktop::DesktopSnapshot;
using desktop::OpenPath;
using desktop::SelectControlMemoryPartition;
using desktop::SelectControlSection;
using desktop::views::Element;
using desktop::views::ViewContext;
using ui::testing::find_button;
using ui::testing::count_text;
using ui::testing::has_text;
using ui::testing::text_after;
using ui::testing::press;
using workbench_fixture::app_with;
using workbench_fixture::chinese;
using workbench_fixture::record;
using workbench_fixture::system;
using workbench_fixture::systems_snapshot;
using workspace::MemoryEntry;
using workspace::MemoryEntryKind;

// Used both as the snapshot's daily root and as the one path the fake probe accepts, so the two
// cannot drift apart.
constexpr std::string_view kDailyRoot = "/work/memory";

MemoryEntry entry(std::string summary, bool frozen = false) {
    MemoryEntry e;
    e.summary = std::move(summary);
    // Reads e.summary and not the parameter, which has just been moved from.
    e.value = "value of " + e.summary;
    e.provenance = "chat";
    // Entries from this helper share one creation time, so "newest first" in the detail tests
    // rests on position in the list and not on this field.
    e.created_at = "2026-12-01T10:00:00Z";
    e.confidence = 0.5f;
    e.frozen = frozen;
    return e;
}

// Fills the partition of `kind` with `n` entries, the first `frozen` of them frozen.
void fill(ControlWorkbenchSystem& r, MemoryEntryKind kind, int n, std::uint64_t frozen) {
    // There is no break after a match, so each partition of the kind is filled. Entries are
    // appended: a second call for the same kind adds to the first.
    for (desktop::WorkbenchMemoryPartition& partition : r.memory_partitions) {
        if (partition.partition != kind) continue;
        for (int i = 0; i < n; ++i) partition.entries.push_back(entry(fmt::format("entry {}", i + 1), std::uint64_t(i) < frozen));
        // The count is stored and not derived from the entries. With n = 3 and frozen = 1, "entry
        // 1" is frozen, the other two are live and the count is 1.
        partition.frozen_count = frozen;
        // back() needs a non-empty list, so with n = 0 the ingest time is left alone.
        if (n > 0) partition.last_ingest_at = partition.entries.back().created_at;
    }
}

// The system "sys-a" is listed and selected whatever the records are. An empty vector therefore
// means a selected system without workbench data, not a missing selection.
DesktopApp memory_app(std::vector<ControlWorkbenchSystem> records, MemoryEntryKind selected = MemoryEntryKind::ProjectContext) {
    DesktopSnapshot s = systems_snapshot({system("sys-a", "Alpha", true)}, "sys-a");
    s.context.workspace_memory_path = "/work/MEMORY.md";
    s.context.workspace_daily_memory_root = std::string(kDailyRoot);
    // The note count is plain snapshot data, independent of the folder probe.
    s.context.workspace_daily_memory_note_count = 6;
    s.workbench.systems = std::move(records);
    DesktopApp app = app_with(std::move(s), "sys-a");
    // The selection is written straight into the app after it is built, so it may name a kind
    // whose partition is empty or absent.
    app.memory_partition = selected;
    return app;
}

ViewContext folders(bool daily_present) {
    ViewContext context;
    // The flag is captured by value because the probe is called after this function has returned.
    // Paths other than the daily root count as absent.
    context.folder_exists = [daily_present](const std::string& path) { return daily_present && path == kDailyRoot; };
    return context;
}

DesktopApp with_doctrine(DesktopApp app, bool agents, bool memory, bool heartbeat) {
    // Copying the app copies only a shared pointer to the snapshot. The snapshot itself is copied
    // before it is changed, so the caller's app keeps its old flags and can be rendered again.
    auto snapshot = std::make_shared<DesktopSnapshot>(*app.snapshot);
    snapshot->context.workspace_agents_exists = agents;
    snapshot->context.workspace_memory_exists = memory;
    snapshot->context.workspace_heartbeat_exists = heartbeat;
    app.snapshot = snapshot;
    return app;
}

// --- Memory tiers ---

TEST(MemoryTiers, NoSystemGivesOnlyTheIntro) {
    // Here the snapshot lists no systems and nothing is selected. The folder exists, which shows
    // that the missing system alone is enough to hold back the tiers and their buttons.
    const Element tree = desktop::views::view_memory_tiers(app_with(systems_snapshot({}, ""), ""), folders(true));
    EXPECT_TRUE(has_text(tree, "Memory tiers"));
    EXPECT_TRUE(has_text(tree, "No selected system is available."));
    EXPECT_EQ(ui::testing::all_of<ui::Button<DesktopMessage>>(tree).size(), 0u);
}

// The badge needs MEMORY and HEARTBEAT, while "Files" counts all three documents. The first two
// rows both count 2 files, but only the one with both of those reads "Ready".
TEST(MemoryTiers, DoctrineBadgeLooksAtMemoryAndHeartbeatOnly) {
    struct Case {
        bool agents, memory, heartbeat;
        std::string badge, files, memory_value, button, path;
    };
    // When MEMORY is missing, the button falls back from the file to the workspace folder,
    // whatever the other two flags say.
    const std::vector<Case> cases{
        {false, true, true, "Ready", "2", "present", "Open MEMORY", "/work/MEMORY.md"},
        {true, false, true, "Incomplete", "2", "missing", "Open workspace", "/work"},
        {true, true, false, "Incomplete", "2", "present", "Open MEMORY", "/work/MEMORY.md"},
        {true, true, true, "Ready", "3", "present", "Open MEMORY", "/work/MEMORY.md"},
        {false, false, false, "Incomplete", "0", "missing", "Open workspace", "/work"},
    };
    for (const Case& c : cases) {
        const DesktopApp app = with_doctrine(memory_app({record("sys-a")}), c.agents, c.memory, c.heartbeat);
        // The daily folder is reported present so that its own button reads "Open notes".
        // Otherwise it would also say "Open workspace", and the press below could hit the wrong
        // one.
        const Element tree = desktop::views::view_memory_tiers(app, folders(true));
        EXPECT_TRUE(has_text(tree, c.badge)) << c.files << c.badge;
        EXPECT_EQ(text_after(tree, "Files"), c.files);
        EXPECT_EQ(text_after(tree, "MEMORY"), c.memory_value);
        EXPECT_EQ(text_after(tree, "HEARTBEAT"), c.heartbeat ? "present" : "missing");
        EXPECT_EQ(press(tree, c.button), DesktopMessage(OpenPath{c.path})) << c.button;
    }
}

TEST(MemoryTiers, DailyLogFollowsTheFolderProbeOnEveryPass) {
    const DesktopApp app = memory_app({record("sys-a")});
    Element tree = desktop::views::view_memory_tiers(app, folders(true));
    EXPECT_TRUE(has_text(tree, "Live"));
    EXPECT_EQ(text_after(tree, "Folder"), "present");
    EXPECT_EQ(text_after(tree, "Notes"), "6");
    EXPECT_EQ(press(tree, "Open notes"), DesktopMessage(OpenPath{std::string(kDailyRoot)}));
    EXPECT_TRUE(has_text(tree, "6 daily notes"));

    // The folder went away: the same snapshot now reads Missing and opens the workspace.
    tree = desktop::views::view_memory_tiers(with_doctrine(app, true, true, true), folders(false));
    EXPECT_TRUE(has_text(tree, "Missing"));
    EXPECT_EQ(text_after(tree, "Folder"), "missing");
    // Still 6: the number comes from the snapshot and is shown even though the probe reports no
    // folder.
    EXPECT_EQ(text_after(tree, "Notes"), "6");
    EXPECT_EQ(find_button(tree, "Open notes"), nullptr);
    EXPECT_EQ(press(tree, "Open workspace"), DesktopMessage(OpenPath{"/work"}));
    // A context without a probe counts the folder as missing.
    ViewContext no_probe;
    // Cleared explicitly so that the check does not depend on what a default-constructed context
    // holds. The view has to test the probe before calling it.
    no_probe.folder_exists = nullptr;
    EXPECT_TRUE(has_text(desktop::views::view_memory_tiers(app, no_probe), "Missing"));
}

// Entries add up to 3 + 0 + 5 = 8 and frozen counts to 1 + 2 + 0 = 3. "Partitions" reads 2 because
// the empty one is not counted.
TEST(MemoryTiers, RetainedTotalsFocusAndStore) {
    ControlWorkbenchSystem r = record("sys-a");
    fill(r, MemoryEntryKind::UserProfile, 3, 1);
    fill(r, MemoryEntryKind::ProjectContext, 0, 0);
    // Has to come after fill, which would set the count back to 0. Index 1 is the ProjectContext
    // partition.
    r.memory_partitions[1].frozen_count = 2;  // counted even for an empty partition
    fill(r, MemoryEntryKind::ToolUsage, 5, 0);
    DesktopApp app = memory_app({r}, MemoryEntryKind::ToolUsage);
    Element tree = desktop::views::view_memory_tiers(app, folders(true));
    // The last text describes the selected kind only, so it reports 5 entries and 0 frozen beside
    // the totals for the whole record.
    for (std::string_view text : {"3 tiers", "8 retained", "3 frozen", "Indexed", "Tool Usage · 5 entries · 0 frozen"}) {
        EXPECT_TRUE(has_text(tree, text)) << text;
    }
    EXPECT_EQ(text_after(tree, "Entries"), "8");
    EXPECT_EQ(text_after(tree, "Partitions"), "2");
    EXPECT_EQ(text_after(tree, "Frozen"), "3");
    EXPECT_EQ(press(tree, "Open store"), DesktopMessage(OpenPath{desktop::views::join_path_components("/work", {".kivo", "memory", "sys-a"})}));

    // AGENTS is turned off, yet the badge must still read ready in Chinese. Partition names such
    // as "Tool Usage" are not translated.
    tree = desktop::views::view_memory_tiers(chinese(with_doctrine(app, false, true, true)), folders(true));
    for (std::string_view text : {"记忆层级", "3 层", "8 条保留", "6 条日记忆", "3 条冻结", "Tool Usage · 5 条记录 · 0 条冻结",
                                  "已索引", "就绪", "在线", "打开存储", "打开日志", "打开 MEMORY"}) {
        EXPECT_TRUE(has_text(tree, text)) << text;
    }
}

TEST(MemoryTiers, FocusUsesTheFirstPartitionOfTheKindAndCopesWithNone) {
    ControlWorkbenchSystem r = record("sys-a");
    fill(r, MemoryEntryKind::BrandStyle, 4, 1);
    // Added after fill has run, so it keeps its single entry. The expected "4 entries" tells the
    // first match apart from the second (1) and from a sum (5).
    desktop::WorkbenchMemoryPartition duplicate;
    duplicate.partition = MemoryEntryKind::BrandStyle;
    duplicate.entries = {entry("dup")};
    r.memory_partitions.push_back(duplicate);
    EXPECT_TRUE(has_text(desktop::views::view_memory_tiers(memory_app({r}, MemoryEntryKind::BrandStyle), folders(true)),
                         "Brand & Style · 4 entries · 1 frozen"));

    ControlWorkbenchSystem bare = record("sys-a");
    // With no partitions at all the totals are zero and there is no focus, but the store button
    // still works because its path needs only the workspace and the system id.
    bare.memory_partitions.clear();
    const Element tree = desktop::views::view_memory_tiers(memory_app({bare}), folders(true));
    for (std::string_view text : {"0 retained", "0 frozen", "Empty", "No partition selected"}) {
        EXPECT_TRUE(has_text(tree, text)) << text;
    }
    EXPECT_EQ(press(tree, "Open store"), DesktopMessage(OpenPath{desktop::views::join_path_components("/work", {".kivo", "memory", "sys-a"})}));
}

TEST(MemoryTiers, StorePathJoinsComponentsWithoutLettingThemEscape) {
    // preferred_separator is a wide character on Windows, so it is cast before it goes into a
    // narrow string.
    const std::string sep(1, static_cast<char>(std::filesystem::path::preferred_separator));
    EXPECT_EQ(desktop::views::join_path_components("/work", {".kivo", "memory", "sys-a"}),
              "/work" + sep + ".kivo" + sep + "memory" + sep + "sys-a");
    // A root that already ends in a slash gets no second separator, so this result is the same on
    // each platform.
    EXPECT_EQ(desktop::views::join_path_components("/work/", {"a"}), "/work/a");
    // The leading slash of the component is dropped. Joining with std::filesystem::path's own
    // operator would let the absolute "/etc" replace "/work".
    EXPECT_EQ(desktop::views::join_path_components("/work", {"/etc"}), "/work" + sep + "etc");
    // With an empty root the result is a relative path, with no separator in front.
    EXPECT_EQ(desktop::views::join_path_components("", {".kivo", "x"}), ".kivo" + sep + "x");
}

// --- Memory posture ---

TEST(MemoryPosture, AllEmptyPartitionsAndNoRecord) {
    // A fresh record has seven partitions with nothing in them, so partitions and populated
    // partitions differ: 7 against 0.
    Element tree = desktop::views::view_memory_posture(memory_app({record("sys-a")}));
    for (std::string_view text : {"Memory posture", "Partitioned retention", "7 partitions", "0 populated", "0 frozen",
                                  "No retained memory yet"}) {
        EXPECT_TRUE(has_text(tree, text)) << text;
    }
    EXPECT_EQ(text_after(tree, "Retained entries"), "0");
    // This button switches the section inside the app, unlike the tier buttons, which open a path.
    EXPECT_EQ(press(tree, "Open memory partitions"), DesktopMessage(SelectControlSection{ControlSection::Memory}));

    // Without a record there is nothing to count, so a single message replaces the figures.
    tree = desktop::views::view_memory_posture(memory_app({}));
    EXPECT_TRUE(has_text(tree, "No partitioned memory is indexed for the selected system yet."));
    tree = desktop::views::view_memory_posture(chinese(memory_app({})));
    EXPECT_TRUE(has_text(tree, "当前选中系统还没有被索引的分区记忆。"));
}

// Times are compared character by character and not as dates. "2026-12-1" beats
// "2026-12-01T23:59:00Z" because the ninth character is '1' against '0', and "2026-01" beats
// "2026" because a text sorts after its own prefix. In the first case the middle partition wins,
// so position does not decide.
TEST(MemoryPosture, LatestIngestComparesTexts) {
    struct Case {
        std::vector<std::string> ingests;
        std::string latest;
    };
    const std::vector<Case> cases{
        {{"2026-12-01T09:00:00Z", "2026-12-01T10:00:00Z", "2026-11-30T23:00:00Z"}, "2026-12-01T10:00:00Z"},
        {{"2026-12-01T23:59:00Z", "2026-12-1"}, "2026-12-1"},
        {{"2026-01", "2026"}, "2026-01"},
    };
    for (const Case& c : cases) {
        ControlWorkbenchSystem r = record("sys-a");
        for (std::size_t i = 0; i < c.ingests.size(); ++i) {
            // One entry per partition makes the populated count and the retained count both equal
            // to the number of ingest times.
            r.memory_partitions[i].entries = {entry("e")};
            r.memory_partitions[i].last_ingest_at = c.ingests[i];
        }
        // The entries themselves are live. The expected "2 frozen" can only come from these stored
        // counts, and each case has at least two partitions to hold them.
        r.memory_partitions[0].frozen_count = 1;
        r.memory_partitions[1].frozen_count = 1;
        const Element tree = desktop::views::view_memory_posture(memory_app({r}));
        EXPECT_EQ(text_after(tree, "Latest ingest"), c.latest);
        EXPECT_TRUE(has_text(tree, fmt::format("{} populated", c.ingests.size())));
        EXPECT_TRUE(has_text(tree, "2 frozen"));
        EXPECT_EQ(text_after(tree, "Retained entries"), fmt::format("{}", c.ingests.size()));
    }
    const Element zh = desktop::views::view_memory_posture(chinese(memory_app({record("sys-a")})));
    for (std::string_view text : {"记忆状态", "7 个分区", "0 个有内容", "0 个冻结", "还没有保留记忆", "打开记忆分区"}) {
        EXPECT_TRUE(has_text(zh, text)) << text;
    }
}

// --- Memory partitions ---

TEST(MemoryPartitions, OneButtonPerPartitionWithTheSelectedOneTinted) {
    ControlWorkbenchSystem r = record("sys-a");
    fill(r, MemoryEntryKind::ProjectContext, 3, 0);
    Element tree = desktop::views::view_memory_partitions(memory_app({r}, MemoryEntryKind::ProjectContext));
    const auto buttons = ui::testing::all_of<ui::Button<DesktopMessage>>(tree);
    // Must hold before the loop, which uses the same index for the buttons and for
    // kAllMemoryKinds. The buttons are expected in exactly that order.
    ASSERT_EQ(buttons.size(), 7u);
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        const MemoryEntryKind kind = workspace::kAllMemoryKinds[i];
        EXPECT_EQ(buttons[i]->press_message, DesktopMessage(SelectControlMemoryPartition{kind}));
        // Style 3 marks the selected partition and 1 the others. The cast is explicit because
        // braces reject a narrowing conversion of a value that is not constant.
        EXPECT_EQ(buttons[i]->props.style, ui::ButtonStyle{std::uint8_t(kind == MemoryEntryKind::ProjectContext ? 3 : 1)});
        // The button is wrapped as a tree of its own, so the search sees only its texts and not
        // those of its neighbours.
        EXPECT_TRUE(has_text(Element(*buttons[i]), desktop::views::memory_kind_label(kind)));
    }
    EXPECT_TRUE(has_text(Element(*buttons[1]), "3"));
    EXPECT_TRUE(has_text(Element(*buttons[1]), "2026-12-01T10:00:00Z"));
    EXPECT_TRUE(has_text(Element(*buttons[0]), "No entries yet"));
    EXPECT_TRUE(has_text(Element(*buttons[0]), "0"));
    EXPECT_TRUE(has_text(tree, "Choose a partition"));

    // The selection stays tinted when its partition is empty.
    tree = desktop::views::view_memory_partitions(chinese(memory_app({r}, MemoryEntryKind::ChannelContext)));
    // The buttons are collected again because the earlier pointers led into the tree that has just
    // been replaced. Index 6 is ChannelContext, the last kind.
    EXPECT_EQ(ui::testing::all_of<ui::Button<DesktopMessage>>(tree)[6]->props.style, ui::ButtonStyle{3});
    EXPECT_TRUE(has_text(tree, "还没有条目"));
    EXPECT_TRUE(has_text(tree, "Brand & Style"));
}

// A record without partitions still shows the prompt, only with no buttons under it. Without a
// record the prompt goes too and a message takes its place.
TEST(MemoryPartitions, RecordWithoutPartitionsAndNoRecord) {
    ControlWorkbenchSystem bare = record("sys-a");
    bare.memory_partitions.clear();
    Element tree = desktop::views::view_memory_partitions(memory_app({bare}));
    EXPECT_TRUE(has_text(tree, "Memory partitions"));
    EXPECT_TRUE(has_text(tree, "Choose a partition"));
    EXPECT_EQ(ui::testing::all_of<ui::Button<DesktopMessage>>(tree).size(), 0u);
    tree = desktop::views::view_memory_partitions(memory_app({}));
    EXPECT_TRUE(has_text(tree, "No selected system is available."));
    EXPECT_FALSE(has_text(tree, "Choose a partition"));
}

// --- Memory detail ---

TEST(MemoryDetail, NewestEightEntriesLastFirst) {
    ControlWorkbenchSystem r = record("sys-a");
    fill(r, MemoryEntryKind::ToolUsage, 12, 0);
    const Element tree = desktop::views::view_memory_detail(memory_app({r}, MemoryEntryKind::ToolUsage));
    std::vector<std::string> summaries;
    for (const auto* text : ui::testing::all_of<ui::Text>(tree)) {
        // The size and the prefix together pick out the summary lines. Value lines begin with
        // "value of" and drop out. Comparing the float directly works because 14 is stored
        // exactly.
        if (text->props.size == 14.0f && text->props.content.starts_with("entry")) summaries.push_back(text->props.content);
    }
    EXPECT_EQ(summaries, (std::vector<std::string>{"entry 12", "entry 11", "entry 10", "entry 9", "entry 8", "entry 7",
                                                   "entry 6", "entry 5"}));
    EXPECT_TRUE(has_text(tree, "Memory detail"));
    EXPECT_TRUE(has_text(tree, "Tool Usage"));
}

TEST(MemoryDetail, EntryFields) {
    ControlWorkbenchSystem r = record("sys-a");
    MemoryEntry frozen = entry("frozen one", true);
    frozen.confidence = 0.85f;
    // An empty source id is printed as an empty text, while one that was never set, as in the
    // third entry, reads "No source id".
    frozen.source_id = "";
    MemoryEntry live = entry("live one");
    live.confidence = 1.0f;
    live.source_id = "session-7";
    MemoryEntry anonymous = entry("anonymous");
    anonymous.confidence = 0.0f;
    // Stored oldest first, so the expected texts below run the other way: frozen, live, anonymous.
    // Index 1 is ProjectContext, which memory_app selects by default.
    r.memory_partitions[1].entries = {anonymous, live, frozen};
    const DesktopApp app = memory_app({r});
    Element tree = desktop::views::view_memory_detail(app);
    // Compares the full list of texts, so an added, missing or moved text in the view fails here
    // even if the entries themselves are right.
    EXPECT_EQ(ui::testing::texts(tree),
              (std::vector<std::string>{"Project Context", "Memory detail",
                                        // newest first
                                        "frozen one", "chat · 2026-12-01T10:00:00Z", "Frozen", "value of frozen one",
                                        "Confidence", "85%", "Source", "",
                                        "live one", "chat · 2026-12-01T10:00:00Z", "Live", "value of live one",
                                        "Confidence", "100%", "Source", "session-7",
                                        "anonymous", "chat · 2026-12-01T10:00:00Z", "Live", "value of anonymous",
                                        "Confidence", "0%", "Source", "No source id"}));
    tree = desktop::views::view_memory_detail(chinese(app));
    for (std::string_view text : {"记忆详情", "冻结", "活动", "置信度", "来源", "没有来源 ID"}) {
        EXPECT_TRUE(has_text(tree, text)) << text;
    }
}

// Three reasons for an empty view, each with its own message: no record, no partition of the
// selected kind, and a partition without entries. The heading has to stay in each case.
TEST(MemoryDetail, Intros) {
    struct Case {
        std::vector<ControlWorkbenchSystem> records;
        std::string text;
    };
    ControlWorkbenchSystem without_kind = record("sys-a");
    // This is the kind memory_app selects when none is given, so the loop below asks for a
    // partition that the record lacks.
    without_kind.memory_partitions.erase(without_kind.memory_partitions.begin() + 1);  // no ProjectContext
    const std::vector<Case> cases{
        {{}, "No selected system is available."},
        {{without_kind}, "The selected partition is not available for this system."},
        {{record("sys-a")}, "This partition has no retained entries yet."},
    };
    for (const Case& c : cases) {
        const Element tree = desktop::views::view_memory_detail(memory_app(c.records));
        EXPECT_TRUE(has_text(tree, "Memory detail")) << c.text;
        EXPECT_TRUE(has_text(tree, c.text)) << c.text;
    }
    EXPECT_TRUE(has_text(desktop::views::view_memory_detail(chinese(memory_app({record("sys-a")}))), "这个分区还没有保留任何记忆。"));
}

}  // namespace memory_cards_test
