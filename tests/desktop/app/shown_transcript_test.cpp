// The transcript the Chat page shows is derived from the snapshot, the selection and the last
// every-turn read; and the handling of a reload looks at session files only through what the
// reload task saw. No files, no threads: the loop's part (taking the read task) is played by hand.

#include <gtest/gtest.h>

#include <functional>

#include "app_fixture.hpp"
#include "desktop/app/desktop_task.hpp"
#include "desktop/app/snapshot_loaded_steps.hpp"

namespace desktop {
namespace {

using test_support::app_of;
using test_support::session_row;

constexpr const char* kShownA = "/nowhere/a.jsonl";
constexpr const char* kShownB = "/nowhere/b.jsonl";
constexpr const char* kShownC = "/nowhere/c.jsonl";

SessionConversationPreview bodies_preview(std::vector<std::string> bodies) {
    SessionConversationPreview p;
    for (std::string& body : bodies) {
        ConversationTurnPreview t;
        t.role_label = "You";
        t.body = std::move(body);
        t.chat_visible = true;
        p.turns.push_back(std::move(t));
    }
    return p;
}

// Rows in this order, each with the preview given for it (a row without one has none).
DesktopSnapshot rows_with_previews(std::vector<std::pair<std::string, std::optional<std::string>>> rows) {
    DesktopSnapshot s;
    s.context.cwd = "/work";
    for (auto& [path, body] : rows) {
        s.sessions.push_back(session_row(path, path));
        if (body) s.previews.emplace(path, bodies_preview({*body}));
    }
    return s;
}

SnapshotLoaded reload_with_facts(DesktopSnapshot s, SessionFileFacts files = {}) {
    SnapshotLoaded message = test_support::loaded(std::move(s));
    message.files = std::move(files);
    return message;
}

// The runner's step after each update: it starts the read the state asks for.
std::optional<TranscriptTask> loop_takes_read(DesktopApp& app) {
    auto task = take_transcript_task(app);
    if (!task) return std::nullopt;
    return std::get<TranscriptTask>(task->as_variant());
}

std::string shown_bodies(const DesktopApp& app) {
    auto t = app.shown_transcript();
    if (!t) return "nothing";
    std::string out;
    for (const auto& turn : t->turns) out += (out.empty() ? "" : "+") + turn.body;
    return out;
}

TEST(ShownTranscript, FollowsSelectionSnapshotAndTheFullReadWithoutAnyRefreshCall) {
    DesktopApp app = app_of(rows_with_previews({{kShownA, "a1"}, {kShownB, "b1"}, {kShownC, std::nullopt}}));
    std::optional<TranscriptTask> read_of_b;
    struct Step {
        const char* what;
        std::function<void(DesktopApp&)> act;
        const char* shows;
    };
    const Step steps[] = {
        {"start: nothing selected", [](DesktopApp&) {}, "nothing"},
        {"select B", [](DesktopApp& a) { a.update(SelectSession{kShownB}); }, "b1"},
        {"B's every-turn read arrives",
         [&](DesktopApp& a) {
             a.update(TranscriptLoaded{kShownB, read_of_b->generation, SessionFileStamp{9, 9}, bodies_preview({"b0", "b1"})});
         },
         "b0+b1"},
        {"a reload whose B file is as read keeps the read",
         [](DesktopApp& a) {
             a.update(reload_with_facts(rows_with_previews({{kShownB, "b2"}, {kShownA, "a2"}}), SessionFileFacts{{{kShownB, SessionFileStamp{9, 9}}}}));
         },
         "b0+b1"},
        {"select A: the preview of the snapshot now held", [](DesktopApp& a) { a.update(SelectSession{kShownA}); }, "a2"},
        {"B's read, arriving again, is not A's",
         [&](DesktopApp& a) {
             a.update(TranscriptLoaded{kShownB, read_of_b->generation, std::nullopt, bodies_preview({"stale"})});
         },
         "a2"},
        {"a reload that drops A's preview", [](DesktopApp& a) { a.update(reload_with_facts(rows_with_previews({{kShownB, "b3"}, {kShownA, std::nullopt}}))); },
         "nothing"},
        {"a reload that drops A's row moves to the first row, whose last read shows until the next",
         [](DesktopApp& a) { a.update(reload_with_facts(rows_with_previews({{kShownB, "b4"}}))); }, "b0+b1"},
        {"no selection", [](DesktopApp& a) { a.update(ClearSelectedSession{}); }, "nothing"},
        {"select B again: its old read is gone with the selection", [](DesktopApp& a) { a.update(SelectSession{kShownB}); },
         "b4"},
    };
    for (const Step& step : steps) {
        step.act(app);
        auto task = loop_takes_read(app);
        if (task && task->path == kShownB && !read_of_b) read_of_b = task;
        EXPECT_EQ(shown_bodies(app), step.shows) << step.what;
        // kShownA preview is shown from the snapshot itself, never from a copy.
        if (app.full_transcript && app.full_transcript->path == app.selected_session) continue;
        EXPECT_EQ(app.shown_transcript().get(), app.selected_preview()) << step.what;
    }
}

TEST(ShownTranscript, ItsIdentityChangesOnlyWithWhatItShows) {
    DesktopApp app = app_of(rows_with_previews({{kShownA, "a1"}, {kShownB, "b1"}}));
    app.update(SelectSession{kShownA});
    const auto first = app.shown_transcript();
    app.update(UpdateChatPrompt{"typing"});
    EXPECT_EQ(app.shown_transcript(), first) << "a keystroke leaves the same transcript";
    app.update(reload_with_facts(rows_with_previews({{kShownA, "a1"}, {kShownB, "b1"}})));
    EXPECT_NE(app.shown_transcript(), first) << "another snapshot is another transcript, even when equal";
    EXPECT_EQ(first->turns.front().body, "a1") << "the one held before stays whole";
}

// Facts that disagree with the disk (the paths do not exist here) decide.
TEST(SnapshotLoadedFacts, TheHandlingUsesOnlyWhatTheReloadSaw) {
    const SessionFileFacts a_exists{{{kShownA, SessionFileStamp{1, 1}}}};
    const SessionFileFacts a_missing{{{kShownA, std::nullopt}}};

    // An awaited session the list does not show yet is selected once its file is seen.
    for (const auto& [facts, selects] : {std::pair{a_exists, true}, std::pair{a_missing, false},
                                         std::pair{SessionFileFacts{}, false}}) {
        DesktopApp app = app_of(rows_with_previews({{kShownB, "b"}}));
        app.delivery.state = delivery::Accepted{"hello", kShownA, std::nullopt};
        app.update(reload_with_facts(rows_with_previews({{kShownB, "b"}}), facts));
        EXPECT_EQ(app.selected_session == kShownA, selects) << facts.stamps.size();
    }

    // The selected session is read again when the reload saw its file other than it was read.
    struct Case {
        const char* what;
        SessionFileFacts facts;
        bool reads_again;
    };
    const Case cases[] = {
        {"same file", {{{kShownB, SessionFileStamp{5, 5}}}}, false},
        {"grown", {{{kShownB, SessionFileStamp{6, 5}}}}, true},
        {"touched", {{{kShownB, SessionFileStamp{5, 6}}}}, true},
        {"gone", {{{kShownB, std::nullopt}}}, true},
        {"not looked at", {}, false},
    };
    for (const Case& c : cases) {
        DesktopApp app = app_of(rows_with_previews({{kShownB, "b"}}));
        app.update(SelectSession{kShownB});
        auto read = loop_takes_read(app);
        ASSERT_TRUE(read);
        app.update(TranscriptLoaded{kShownB, read->generation, SessionFileStamp{5, 5}, bodies_preview({"b"})});
        app.update(reload_with_facts(rows_with_previews({{kShownB, "b"}}), c.facts));
        EXPECT_EQ(loop_takes_read(app).has_value(), c.reads_again) << c.what;
    }

    // kShownA session that only looks unanswered is polled while the reloads see its file change,
    // and the polling stops once they see it unchanged, whatever the disk holds.
    DesktopApp app = app_of(rows_with_previews({{kShownB, "question"}}));
    auto poll = [&](std::uint64_t size) {
        return app.update(reload_with_facts(rows_with_previews({{kShownB, "question"}}), SessionFileFacts{{{kShownB, SessionFileStamp{size, 1}}}}));
    };
    for (std::uint64_t size = 1; size <= 8; ++size) {
        ASSERT_TRUE(poll(size) == DesktopTask(DelayedReloadTask{})) << size;
    }
    int unchanged = 0;
    while (poll(8) == DesktopTask(DelayedReloadTask{})) ASSERT_LT(++unchanged, 10);
    EXPECT_EQ(unchanged, RUNNING_POLL_UNCHANGED_LIMIT - 1);
    EXPECT_FALSE(app.delivery.running_session());
}

}  // namespace
}  // namespace desktop
