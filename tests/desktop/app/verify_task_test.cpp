// The verification helper task against a small fake helper that prints a prepared answer and
// exits with a prepared code: a shell script, or on Windows a copy of a small test program.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <filesystem>

#include "desktop/app/verify_task.hpp"
#include "platform/environment.hpp"
#include "support/kivo_tree.hpp"

namespace desktop {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// The fixture splits each test into two steps: helper() prepares what the fake program will do,
// and run() starts it in the temporary directory through the real verify_recommendation.
class VerifyHelper : public test_support::KivoTree {
protected:
    // A ./verify that checks its arguments, waits `sleep_s` seconds, prints `out` and `err`
    // and exits with `code`.
    void helper(std::string_view out, std::string_view err = {}, int code = 0, int sleep_s = 0) {
        // The output goes through files instead of being written into the script, so quotes and
        // invalid bytes come out unchanged. The script reads them by relative name and so depends
        // on being started in this directory.
        test_support::write_file(tmp / "out", out);
        test_support::write_file(tmp / "err", err);
#ifdef _WIN32
        test_support::write_file(tmp / "code", std::to_string(code));
        test_support::write_file(tmp / "sleep", std::to_string(sleep_s));
        // Copied once per directory; later calls in the same test change just the data files.
        if (!fs::exists(tmp / "verify.exe")) fs::copy_file(KIVO_FAKE_HELPER_PATH, tmp / "verify.exe");
#else
        // Wrong arguments make the script exit with 9 before it prints, so a changed command line
        // shows up as a failed run.
        test_support::write_file(tmp / "verify",
                                 fmt::format("#!/bin/sh\n[ \"$1 $2\" = \"--recommend-profile --json\" ] || exit 9\n"
                                             "sleep {}\ncat out\ncat err >&2\nexit {}\n",
                                             sleep_s, code));
        // A newly written file normally has no execute permission, and without it the script could
        // not be started.
        fs::permissions(tmp / "verify", fs::perms::owner_all);
#endif
    }
    // The default limit is long enough that a slow machine doesn't turn an ordinary case into a
    // timeout; the timeout test passes its own.
    std::expected<VerifyProfileRecommendation, std::string> run(std::chrono::milliseconds limit = std::chrono::seconds(20)) {
        return verify_recommendation(tmp.path(), "./verify", limit);
    }
};

const VerifyProfileRecommendation kExpected{"kivo.verify.recommendation.v1", "quick", {"src/a.cpp"}, "small change"};

TEST_F(VerifyHelper, ReadsTheRecordAsAnObjectOrAnArray) {
    // The object form may have spaces around it and an unknown field, here "extra", without being
    // refused. The array form has no names and is read by position: schema, profile, files,
    // reason. Text on stderr is no failure as long as the exit code is 0.
    helper(R"( {"schema":"kivo.verify.recommendation.v1","profile":"quick","trigger_files":["src/a.cpp"],)"
           R"("reason":"small change","extra":1} )");
    EXPECT_EQ(run(), kExpected);
    helper(R"(["kivo.verify.recommendation.v1","quick",["src/a.cpp"],"small change"])", "noise on stderr");
    EXPECT_EQ(run(), kExpected);
}

struct FailureCase {
    std::string out;
    std::string err;
    int code;
    std::string expected;  // the whole text, or a part of it when `part`
    bool part = false;
};

TEST_F(VerifyHelper, ReportsEveryFailureWithItsText) {
    const std::string dir = platform::path_to_utf8(tmp.path());
    const std::string ok = R"({"schema":"kivo.verify.recommendation.v1","profile":"q","trigger_files":[],"reason":"r"})";
    // The checks run in order: exit code, UTF-8, JSON, then schema. A valid record with exit code
    // 2 therefore still fails. Trimmed stderr text is reported if there is some, otherwise the
    // exit status. In the UTF-8 case the bytes {"schema":" fill indexes 0 to 10, so the bad byte
    // is at 11. The schema must match exactly: a trailing space or other capitals are refused, and
    // the text is quoted as received.
    const std::vector<FailureCase> cases = {
        {ok, "", 2, "Verification recommendation failed in " + dir + ": exit status exit code: 2"},
        {ok, "  broken tree \n", 1, "Verification recommendation failed in " + dir + ": broken tree"},
        {"{\"schema\":\"\xff\"}", "", 0, "Verification recommendation was not valid UTF-8: invalid utf-8 sequence from index 11"},
        {R"({"schema":"kivo.verify.recommendation.v1","profile":"q","trigger_files":[]})", "", 0,
         "Failed to parse verification recommendation JSON: missing field `reason`", true},
        {R"({"schema":"a","schema":"b","profile":"q","trigger_files":[],"reason":"r"})", "", 0,
         "Failed to parse verification recommendation JSON: duplicate field `schema`", true},
        {R"(["kivo.verify.recommendation.v1","q",[]])", "", 0, "Failed to parse verification recommendation JSON: ",
         true},
        {ok + " trailing", "", 0, "Failed to parse verification recommendation JSON: ", true},
        {R"({"schema":"kivo.verify.recommendation.v1 ","profile":"q","trigger_files":[],"reason":"r"})", "", 0,
         "Unsupported verification recommendation schema: kivo.verify.recommendation.v1 "},
        {R"({"schema":"Kivo.Verify.Recommendation.V1","profile":"q","trigger_files":[],"reason":"r"})", "", 0,
         "Unsupported verification recommendation schema: Kivo.Verify.Recommendation.V1"},
    };
    for (const FailureCase& c : cases) {
        // Rewrites the output, the error text and the exit code, so nothing of the previous case
        // remains.
        helper(c.out, c.err, c.code);
        auto result = run();
        // Must stop the test on a success, because reading error() from a result that holds a
        // value is undefined.
        ASSERT_FALSE(result) << c.out;
        if (c.part)
            EXPECT_THAT(result.error(), HasSubstr(c.expected)) << c.out;
        else
            EXPECT_EQ(result.error(), c.expected) << c.out;
    }
}

// helper() is not called here, so the directory has no ./verify. The message differs from that of
// a helper that ran and failed.
TEST_F(VerifyHelper, AMissingHelperIsNotAvailable) {
    EXPECT_EQ(run(), std::unexpected<std::string>("Verification helper ./verify is not available in this workspace."));
}

TEST_F(VerifyHelper, AHelperThatDoesNotEndIsStoppedAtTheLimit) {
    // The helper would sleep for 30 seconds and the limit is 300 milliseconds. The bound of 10
    // seconds lies between: it leaves room for a slow machine, yet can't be met by waiting for the
    // helper to end.
    helper("{}", "", 0, 30);
    const auto started = std::chrono::steady_clock::now();
    auto result = run(std::chrono::milliseconds(300));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    ASSERT_FALSE(result);
    EXPECT_THAT(result.error(), HasSubstr("Verification recommendation failed in " + platform::path_to_utf8(tmp.path()) + ": timed out"));
}

// The first argument is the exit code, if there is one, and the second the signal, used when the
// code is absent. 0xC0000005 is too large for a positive int, so the cast makes it negative; the
// text shows its bits as unsigned hexadecimal instead of a negative number.
TEST(ExitStatusText, WritesLargeCodesInHexadecimal) {
    EXPECT_EQ(exit_status_text(2, 0), "exit code: 2");
    EXPECT_EQ(exit_status_text(static_cast<int>(0xC0000005u), 0), "exit code: 0xc0000005");
    EXPECT_EQ(exit_status_text(std::nullopt, 9), "signal: 9");
}

}  // namespace
}  // namespace desktop
