// The program's entry, run as a child: when the window cannot be created after the first
// snapshot load, it prints one "Error: " line on standard error and ends with status 1.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/process.hpp"
#include "support/kivo_tree.hpp"

namespace {

namespace fs = std::filesystem;
using Env = std::vector<std::pair<std::string, std::optional<std::string>>>;

// A last line without a newline still counts, and a trailing newline adds no empty line: "a\nb"
// and "a\nb\n" both give two lines. Empty text gives none.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

std::size_t session_files(const fs::path& dir) {
    std::size_t n = 0;
    std::error_code ec;
    // A folder that cannot be opened sets ec and gives a count of 0, so a run that created no
    // sessions fails the test's comparison instead of throwing here.
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator(); ++it)
        n += it->path().extension() == ".jsonl" ? 1 : 0;
    return n;
}

class EntryPointTest : public test_support::KivoTree {
protected:
    platform::CapturedRun run(Env env) const {
        auto spec = platform::command(KIVO_DESKTOP_PATH);
        spec.cwd = tmp.path();
        // Both folders point into the test's temporary directory, so the child works on its own
        // settings and sessions. The caller's variables are added after these.
        spec.env = {{"KIVO_CODING_AGENT_DIR", (tmp / "agent").string()}, {"KIVO_SESSIONS_DIR", (tmp / "sessions").string()}};
        spec.env.insert(spec.env.end(), env.begin(), env.end());
        auto ran = platform::run_captured(spec, "", std::chrono::seconds(60));
        // EXPECT is needed because ASSERT returns without a value and does not compile in a
        // function that returns one. A failed run is recorded here and an empty result goes back
        // to the test.
        EXPECT_TRUE(ran) << (ran ? "" : ran.error().message());
        return ran ? std::move(*ran) : platform::CapturedRun{};
    }
};

TEST_F(EntryPointTest, AWindowThatCannotBeCreatedEndsWithOneErrorLineAndStatusOne) {
    // Sets the language to English, the language of the message compared below.
    test_support::write_file(tmp / "agent" / "settings.json", R"({"desktopLanguage": "en"})");
    const std::vector<std::pair<const char*, Env>> cases = {
        {"no such platform plugin", {{"QT_QPA_PLATFORM", "no-such-platform"}}},
        {"no display", {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}}},
    };
    for (const auto& [name, env] : cases) {
        // Adds the name of the case to each failure inside the loop.
        SCOPED_TRACE(name);
        const platform::CapturedRun ran = run(env);
        // Stops the test before status is dereferenced below.
        ASSERT_TRUE(ran.status);
        EXPECT_EQ(ran.status->code, std::optional<int>(1)) << "signal " << ran.status->signal << "\n" << ran.stderr_bytes;
        EXPECT_EQ(ran.stdout_bytes, "");
        std::size_t error_lines = 0;
        for (const std::string& line : lines_of(ran.stderr_bytes)) {
            // Other lines on standard error are passed over; the count concerns only those that
            // begin with "Error: ".
            if (!line.starts_with("Error: ")) continue;
            ++error_lines;
            EXPECT_TRUE(line.starts_with("Error: could not create the window: ")) << line;
            // The line must be longer than the fixed text, so a message without a reason after the
            // colon fails.
            EXPECT_GT(line.size(), std::string_view("Error: could not create the window: ").size()) << "Qt's reason";
        }
        EXPECT_EQ(error_lines, 1u) << ran.stderr_bytes;
    }
    // The first snapshot was loaded before the window was tried: its bootstrap session is there.
    EXPECT_GE(session_files(tmp / "sessions"), 1u);
}

}  // namespace
