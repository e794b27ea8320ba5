// The Chat transcript: the snapshot's compact preview at once, then the session file read with
// every turn by a task, for whichever session is selected.

#include <gtest/gtest.h>

#include <fstream>

#include "app_fixture.hpp"
#include "desktop/app/followed_sessions.hpp"
#include "desktop/app/session_file_stamp.hpp"
#include "desktop/snapshot/session_lines.hpp"
#include "desktop/snapshot/session_rows.hpp"
#include "support/kivo_tree.hpp"

namespace desktop {
namespace {

using namespace snapshot_test;

constexpr std::int64_t kNow = 1767226200000;

// kPreviewSessions + 1 sessions: the first and the last hold 30 exchanges (more turns than a
// preview keeps); the last is outside the previewed rows.
class TranscriptRead : public test_support::KivoTree {
protected:
    std::vector<std::string> paths;
    Services services;

    void SetUp() override {
        for (std::size_t i = 0; i <= kPreviewSessions; ++i) {
            paths.push_back((tmp / fmt::format("s{:02}.jsonl", i)).string());
            const bool long_one = i == 0 || i == kPreviewSessions;
            std::vector<std::string> all{header_line(fmt::format("id{}", i))};
            for (int t = 0; t < (long_one ? 30 : 1); ++t) {
                all.push_back(message_line(fmt::format("u{}", t), "", user_text(fmt::format("q{}", t))));
                all.push_back(message_line(fmt::format("a{}", t), "",
                                           assistant(fmt::format(R"([{{"type":"text","text":"r{}"}}])", t))));
            }
            test_support::write_file(paths.back(), lines(all));
        }
    }
    DesktopSnapshot snapshot() const {
        DesktopSnapshot s;
        s.context.cwd = "/work";
        for (const std::string& path : paths) s.sessions.push_back(test_support::session_row(path, path));
        s.previews = collect_previews(s.sessions, kNow);
        return s;
    }
    // Runs the read the last update asked for and hands its result back.
    void deliver(DesktopApp& app) {
        auto task = take_transcript_task(app);
        ASSERT_TRUE(task);
        app.update(run(*task, services));
    }
    // A reload of the snapshot, with what the reload task sees of the files.
    SnapshotLoaded reload(const DesktopApp& app) const {
        SnapshotLoaded message = test_support::loaded(snapshot());
        message.files = reload_file_facts(*message.snapshot, followed_sessions(app));
        return message;
    }
    static std::size_t shown_turns(const DesktopApp& app) {
        return app.shown_transcript() ? app.shown_transcript()->turns.size() : 0;
    }
};

TEST_F(TranscriptRead, EverySelectedSessionShowsEveryTurnOnceItsReadArrives) {
    DesktopApp app = test_support::app_of(snapshot());
    take_transcript_task(app);

    app.update(SelectSession{paths.front()});
    EXPECT_EQ(shown_turns(app), 24u) << "the preview shows until the read arrives";
    deliver(app);
    ASSERT_EQ(shown_turns(app), 60u);
    EXPECT_EQ(app.shown_transcript()->turns.front().body, "q0");
    EXPECT_EQ(app.shown_transcript()->turns.back().body, "r29");

    app.update(SelectSession{paths.back()});
    EXPECT_EQ(app.shown_transcript(), nullptr) << "no preview outside the previewed rows";
    deliver(app);
    ASSERT_EQ(shown_turns(app), 60u);
    EXPECT_EQ(app.shown_transcript()->turns.front().body, "q0");
    EXPECT_EQ(app.shown_transcript()->turns.back().body, "r29");
}

TEST_F(TranscriptRead, AReadForASessionNoLongerSelectedOrOvertakenIsDropped) {
    DesktopApp app = test_support::app_of(snapshot());
    take_transcript_task(app);
    app.update(SelectSession{paths.front()});
    auto first = take_transcript_task(app);
    app.update(SelectSession{paths[1]});
    auto second = take_transcript_task(app);
    ASSERT_TRUE(first && second);
    app.update(run(*first, services));
    EXPECT_EQ(shown_turns(app), 2u) << "still the preview of the selected session";

    // Back to the first session: the read asked for before is overtaken by the new one.
    app.update(SelectSession{paths.front()});
    auto third = take_transcript_task(app);
    ASSERT_TRUE(third);
    app.update(run(*first, services));
    EXPECT_EQ(shown_turns(app), 24u);
    app.update(run(*third, services));
    EXPECT_EQ(shown_turns(app), 60u);
}

TEST_F(TranscriptRead, AReloadReadsAgainOnlyWhenTheSelectedFileChanged) {
    DesktopApp app = test_support::app_of(snapshot());
    take_transcript_task(app);
    app.update(SelectSession{paths.back()});
    deliver(app);

    app.update(reload(app));
    EXPECT_FALSE(take_transcript_task(app)) << "nothing changed";
    EXPECT_EQ(shown_turns(app), 60u);

    std::ofstream(paths.back(), std::ios::app)
        << message_line("u30", "", user_text("q30")) << "\n";
    app.update(reload(app));
    EXPECT_EQ(shown_turns(app), 60u) << "the last read stays shown until the new one arrives";
    deliver(app);
    EXPECT_EQ(shown_turns(app), 61u);
    EXPECT_EQ(app.shown_transcript()->turns.back().body, "q30");

    app.update(ClearSelectedSession{});
    EXPECT_FALSE(take_transcript_task(app));
    EXPECT_EQ(app.shown_transcript(), nullptr);
}

}  // namespace
}  // namespace desktop
