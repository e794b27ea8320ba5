/*
 * Covers how a path is shown to the user by the system's own tools, from choosing the commands to
 * running them. opener_commands lists the attempts for a platform, open_path tries them in order
 * until one works, and open_with_system starts a real process. The open_path tests inject a
 * recorder, so both platforms' commands can be checked on any host. A second theme is that
 * programs must not be started: an executable is revealed but not opened, and an opener lying in
 * the workspace is not picked up.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "app_fixture.hpp"
#include "desktop/app/opener.hpp"
#include "platform/environment.hpp"
#include "support/kivo_tree.hpp"

namespace desktop {
namespace {

namespace fs = std::filesystem;

// One row of the platform table. The order of expected matters, as it is the order in which the
// attempts are made.
struct FormCase {
    OpenerPlatform platform;
    OpenTargetKind kind;
    bool executable;
    std::vector<OpenerCommand> expected;
};

// A file is first revealed, then opened, and on Windows handed to notepad.exe last. Linux reveals
// by opening the parent folder, so notes.txt yields /data/docs first and the file second. An
// executable loses the opening step, which leaves one command on Linux and two on Windows. A
// folder needs a single command on either.
TEST(OpenerCommands, MapTheThreeStepsToEachPlatform) {
    const fs::path dir = "/data/docs";
    const fs::path file = "/data/docs/notes.txt";
    const std::vector<FormCase> cases = {
        {OpenerPlatform::Linux, OpenTargetKind::Folder, false, {{"xdg-open", {"/data/docs"}, false}}},
        {OpenerPlatform::Linux, OpenTargetKind::File, false,
         {{"xdg-open", {"/data/docs"}, false}, {"xdg-open", {"/data/docs/notes.txt"}, false}}},
        {OpenerPlatform::Linux, OpenTargetKind::File, true, {{"xdg-open", {"/data/docs"}, false}}},
        {OpenerPlatform::Windows, OpenTargetKind::Folder, false, {{"explorer.exe", {"/data/docs"}, true}}},
        {OpenerPlatform::Windows, OpenTargetKind::File, false,
         {{"explorer.exe", {"/select,/data/docs/notes.txt"}, true},
          {"explorer.exe", {"/data/docs/notes.txt"}, true},
          {"notepad.exe", {"/data/docs/notes.txt"}, true}}},
        {OpenerPlatform::Windows, OpenTargetKind::File, true,
         {{"explorer.exe", {"/select,/data/docs/notes.txt"}, true}, {"notepad.exe", {"/data/docs/notes.txt"}, true}}},
    };
    for (const FormCase& c : cases) {
        const fs::path& target = c.kind == OpenTargetKind::Folder ? dir : file;
        EXPECT_EQ(opener_commands(c.platform, target, c.kind, c.executable), c.expected)
            << static_cast<int>(c.platform) << " " << static_cast<int>(c.kind) << " " << c.executable;
    }
}

TEST(OpenerCommands, NonAsciiPathsAreGivenAsUtf8) {
    const fs::path file = platform::path_from_utf8("/数据/笔记.txt");
    const std::vector<OpenerCommand> expected{{"explorer.exe", {"/select,/数据/笔记.txt"}, true},
                                              {"explorer.exe", {"/数据/笔记.txt"}, true},
                                              {"notepad.exe", {"/数据/笔记.txt"}, true}};
    // The arguments are compared as UTF-8 bytes, so a conversion through the local code page would
    // show up here as a mismatch.
    EXPECT_EQ(opener_commands(OpenerPlatform::Windows, file, OpenTargetKind::File, false), expected);
    EXPECT_TRUE(opens_as_program(OpenerPlatform::Windows, platform::path_from_utf8("/数据/安装.EXE")));
}

TEST(OpensAsProgram, KnowsProgramsOfEachPlatform) {
    // Upper-case extensions count as well, since Windows ignores case in file names. On Linux a
    // .desktop file is treated as a program although the path here need not exist.
    EXPECT_TRUE(opens_as_program(OpenerPlatform::Windows, "C:/x/setup.EXE"));
    EXPECT_TRUE(opens_as_program(OpenerPlatform::Windows, "C:/x/run.bat"));
    EXPECT_FALSE(opens_as_program(OpenerPlatform::Windows, "C:/x/readme.md"));
    EXPECT_TRUE(opens_as_program(OpenerPlatform::Linux, "/x/app.desktop"));
}

// Replaces the process runner by one that notes each command and fails the first few on request,
// so no real opener starts.
class OpeningAPath : public test_support::KivoTree {
protected:
    std::vector<OpenerCommand> ran;
    std::size_t fail_first = 0;
    // The returned runner reports true for failure, as open_with_system does. The command is added
    // before the comparison, so fail_first = 1 fails exactly the first call. Clearing ran restarts
    // that count, and the lambda uses the fixture's members, so it must not outlive the fixture.
    OpenerRun recorder() {
        return [this](const OpenerCommand& command) {
            ran.push_back(command);
            return ran.size() <= fail_first;
        };
    }
};

TEST_F(OpeningAPath, AFileFallsBackFromRevealToOpenAndNamesItWhenAllFail) {
    test_support::write_file(tmp / "notes.txt", "n");
    // Revealing fails and opening succeeds, so the fallback stops after two commands and the
    // notepad.exe step is not reached.
    fail_first = 1;
    EXPECT_TRUE(open_path((tmp / "notes.txt").string(), OpenerPlatform::Windows, recorder()));
    ASSERT_EQ(ran.size(), 2u);
    EXPECT_EQ(ran[1].args, std::vector<std::string>{(tmp / "notes.txt").string()});

    ran.clear();
    // Nine is more than the number of attempts, so all three fail. The error then names only the
    // file, not its full path.
    fail_first = 9;
    auto failed = open_path((tmp / "notes.txt").string(), OpenerPlatform::Windows, recorder());
    EXPECT_EQ(ran.size(), 3u);
    EXPECT_EQ(failed, std::unexpected<std::string>("Finder could not open notes.txt."));
}

TEST_F(OpeningAPath, AGoneFileOpensItsFolderAndAGoneFolderIsReported) {
    // The missing file is left out of the attempts: its parent still exists and is opened instead.
    // In the second call the parent is gone too, which leaves nothing to open and gives an error.
    EXPECT_TRUE(open_path((tmp / "deleted.txt").string(), OpenerPlatform::Linux, recorder()));
    ASSERT_EQ(ran.size(), 1u);
    EXPECT_EQ(ran[0].args, std::vector<std::string>{tmp.path().string()});

    EXPECT_EQ(open_path((tmp / "gone" / "deleted.txt").string(), OpenerPlatform::Linux, recorder()),
              std::unexpected<std::string>("deleted.txt is no longer available."));
}

TEST_F(OpeningAPath, APathStartingWithADashIsPassedAbsolute) {
    test_support::write_file(tmp / "-rf", "x");
    // Failing the first command forces the second, so both the folder and the file argument are
    // checked. A leading dash would let xdg-open read the name as an option, and the absolute form
    // rules that out.
    fail_first = 1;
    EXPECT_TRUE(open_path("-rf", OpenerPlatform::Linux, recorder()));
    ASSERT_EQ(ran.size(), 2u);
    for (const OpenerCommand& command : ran) EXPECT_NE(command.args.front().front(), '-');
    EXPECT_EQ(ran[1].args.front(), (fs::absolute("-rf")).string());
}

TEST_F(OpeningAPath, AnExecutableIsRevealedButNeverOpened) {
    test_support::write_file(tmp / "tool.exe", "MZ");
    fail_first = 9;
    EXPECT_FALSE(open_path((tmp / "tool.exe").string(), OpenerPlatform::Windows, recorder()));
    ASSERT_EQ(ran.size(), 2u);  // shown in its folder, then in the text editor; never run
    EXPECT_EQ(ran[0].args, std::vector<std::string>{"/select," + (tmp / "tool.exe").string()});
    EXPECT_EQ(ran[1].program, "notepad.exe");

#ifdef _WIN32
    // The skip leaves the test here on Windows, after the tool.exe half has already been checked.
    GTEST_SKIP() << "execute permission bits are a POSIX notion";
#endif
    ran.clear();
    test_support::write_file(tmp / "tool.sh", "#!/bin/sh\n");
    // Here the execute bit makes the file a program. Linux has no text editor step to fall back
    // on, so the folder is the only command even though it fails.
    fs::permissions(tmp / "tool.sh", fs::perms::owner_exec, fs::perm_options::add);
    fail_first = 9;
    EXPECT_FALSE(open_path((tmp / "tool.sh").string(), OpenerPlatform::Linux, recorder()));
    ASSERT_EQ(ran.size(), 1u);
    EXPECT_EQ(ran[0].args, std::vector<std::string>{tmp.path().string()});
}

TEST_F(OpeningAPath, TheOpenActionRunsXdgOpenFromThePathOnTheFolder) {
#ifdef _WIN32
    GTEST_SKIP() << "xdg-open is the Linux opener";
#endif
    // A stand-in xdg-open first on PATH records its name and arguments.
    const fs::path bin = tmp / "bin";
    const fs::path log = tmp / "opened.txt";
    // The script logs its own name and its arguments separated by a bar, so one line of the log
    // proves both which program ran and what it was given.
    test_support::write_file(bin / "xdg-open", "#!/bin/sh\nprintf '%s|%s\\n' \"$(basename \"$0\")\" \"$*\" >> '" +
                                                   log.string() + "'\n");
    fs::permissions(bin / "xdg-open", fs::perms::owner_all, fs::perm_options::add);
    const char* path = std::getenv("PATH");
    test_support::ScopedEnv on_path("PATH", bin.string() + ":" + (path ? path : "/usr/bin:/bin"));
    const fs::path folder = tmp / "project folder";
    fs::create_directories(folder);

    DesktopApp app = test_support::app_of(DesktopSnapshot{});
    const auto task = app.update(desktop::OpenPath{folder.string()});
    ASSERT_EQ(task, DesktopTask(OpenPathTask{folder.string()}));
    // A default Services launches a real process, so PATH has to be set before run is called. The
    // result message then only sets the status line and asks for no further task.
    Services services;
    EXPECT_FALSE(app.update(run(*task, services)));
    EXPECT_EQ(app.status, (StatusLine{"Opened project folder", false}));
    EXPECT_EQ(test_support::read_file(log), "xdg-open|" + folder.string() + "\n");
}

TEST(OpenWithSystem, FailsOnAMissingProgramOrANonZeroExit) {
    // True means failure here, so a program that cannot be found and one that exits with a
    // non-zero code look the same to the caller.
    EXPECT_TRUE(open_with_system({"kivo-no-such-opener", {}, false}));
#ifdef _WIN32
    // No true and false commands there: the fake helper exits with 9 on other arguments.
    EXPECT_TRUE(open_with_system({KIVO_FAKE_HELPER_PATH, {"--other"}, false}));
    EXPECT_FALSE(open_with_system({KIVO_FAKE_HELPER_PATH, {"--recommend-profile", "--json"}, false}));
    return;
#endif
    EXPECT_TRUE(open_with_system({"false", {}, false}));
    EXPECT_FALSE(open_with_system({"true", {}, false}));
}

#ifndef _WIN32
// Runs real scripts through the program lookup. A marker file shows whether a planted opener was
// executed, which the return value alone would not prove.
class OpenerLookup : public test_support::KivoTree {
protected:
    // An opener that records that it ran; `dir` relative to the workspace.
    fs::path plant(const fs::path& dir, const std::string& marker) const {
        const fs::path program = tmp.path() / dir / "xdg-open";
        test_support::write_file(program, "#!/bin/sh\necho ran > '" + (tmp.path() / marker).string() + "'\n");
        fs::permissions(program, fs::perms::owner_all);
        return program;
    }
};

TEST_F(OpenerLookup, AWorkspaceFileNamedLikeTheOpenerNeverRuns) {
    plant(".", "planted");  // the working directory is the workspace
    // These PATH values all lead to the working directory or another relative folder. An empty
    // entry traditionally means the working directory, and ":" is two of them. The lookup must
    // fail in each case and leave no marker.
    for (const char* path : {"", ".", ":", "bin:.", "relative/bin"}) {
        test_support::ScopedEnv env{"PATH", path};
        EXPECT_TRUE(open_with_system(OpenerCommand{"xdg-open", {"x"}, false})) << path;
        EXPECT_FALSE(fs::exists(tmp / "planted")) << path;
    }
    // One in an absolute folder is used.
    plant("system", "opened");
    // The relative entry comes first and is passed over, and the search goes on to the absolute
    // one. The short PATH is enough for the script, as /bin/sh is named by its full path and echo
    // is built into the shell.
    test_support::ScopedEnv env{"PATH", ".:" + (tmp / "system").string()};
    EXPECT_FALSE(open_with_system(OpenerCommand{"xdg-open", {"x"}, false}));
    EXPECT_TRUE(fs::exists(tmp / "opened"));
    EXPECT_FALSE(fs::exists(tmp / "planted"));
}
#endif

}  // namespace
}  // namespace desktop
