#include "core/base/textfile.h"

#include "tests/support/testsupport.h"

#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

// Any line end ends a line; a last line end adds no empty line. Views and strings agree.
TEST(TextFile, LinesAtEveryKindOfLineEnd)
{
    struct Row {
        std::string bytes;
        std::vector<std::string> lines;
    };
    const Row rows[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\n", {"a"}},
        {"a\r\nb", {"a", "b"}},
        {"a\rb\nc\r\n\r\nd", {"a", "b", "c", "", "d"}},
        {"\n\r", {"", ""}},
        {"\r\r\n\n", {"", "", ""}},
        {"x\ry\rz\r", {"x", "y", "z"}},
        {"x\ny\nz", {"x", "y", "z"}},
        {std::string("a\0b\r\n", 5), {std::string("a\0b", 3)}},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(core::splitLines(r.bytes), r.lines) << r.bytes;
        const auto views = core::splitLineViews(r.bytes);
        EXPECT_EQ(std::vector<std::string>(views.begin(), views.end()), r.lines) << r.bytes;
    }
    // One kind of line end throughout, many lines.
    for (const char* end : {"\r", "\n", "\r\n"}) {
        std::string bytes;
        for (int i = 0; i < 5000; ++i)
            bytes += std::to_string(i) + end;
        const auto views = core::splitLineViews(bytes);
        ASSERT_EQ(views.size(), 5000u);
        EXPECT_EQ(views[4321], "4321");
    }
}

TEST(TextFile, UpperEqualsComparesWithoutRegardToCase)
{
    EXPECT_TRUE(core::upperEquals("Template", "TEMPLATE"));
    EXPECT_TRUE(core::upperEquals("", ""));
    EXPECT_FALSE(core::upperEquals("TEMPLATES", "TEMPLATE"));
    EXPECT_FALSE(core::upperEquals("template", "template"));  // the name is upper case
    EXPECT_FALSE(core::upperEquals("\xe9", "\xc9"));            // letters a to z only
}

} // namespace

// A kill during a save leaves a hidden temporary file; the next save into that folder
// removes the ones whose program is gone and leaves those of a running program.
TEST(TextFile, NextSaveRemovesTemporaryFilesOfAKilledRun)
{
    testing_support::TempDir dir;
    const pid_t gone = ::fork();
    ASSERT_GE(gone, 0);
    if (gone == 0)
        ::_exit(0);
    ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
    const auto stale = dir.write(".a.tds.tmp" + std::to_string(gone) + "_123", "half");
    const auto running = dir.write(".b.tds.tmp" + std::to_string(::getppid()) + "_7", "in progress");
    const auto user = dir.write(".notes.tmp", "a user's file");
    ASSERT_TRUE(core::writeFileAtomic(dir / "c.tds", "x\r\n"));
    EXPECT_FALSE(std::filesystem::exists(stale));
    EXPECT_TRUE(std::filesystem::exists(running));
    EXPECT_TRUE(std::filesystem::exists(user));
    EXPECT_EQ(testing_support::readAll(dir / "c.tds"), "x\r\n");
}

// A folder two users share: a save by one of them leaves alone the temporary file of the
// other's running program (whose process it may not signal), and files that merely look
// alike: a link, a folder.
TEST(TextFile, NextSaveLeavesAnotherUsersRunningSaveAlone)
{
    const passwd* nobody = ::getpwnam("nobody");
    if (!nobody || ::geteuid() != 0)
        GTEST_SKIP() << "needs root and the user nobody";
    testing_support::TempDir dir;
    const pid_t gone = ::fork();
    ASSERT_GE(gone, 0);
    if (gone == 0)
        ::_exit(0);
    ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
    const auto running = dir.write(".b.tds.tmp" + std::to_string(::getpid()) + "_7", "in progress");
    const auto folder = dir / (".c.tds.tmp" + std::to_string(gone) + "_2");
    std::filesystem::create_directory(folder);
    const auto stale = dir.write(".a.tds.tmp" + std::to_string(gone) + "_1", "half");
    ::chown(stale.c_str(), nobody->pw_uid, nobody->pw_gid);
    ::chown(dir.path().c_str(), nobody->pw_uid, nobody->pw_gid);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0)
            ::_exit(10);
        ::_exit(core::writeFileAtomic(dir / "d.tds", "x\r\n") ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(std::filesystem::exists(running)) << "another user's running save was removed";
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_FALSE(std::filesystem::exists(stale));
    EXPECT_EQ(testing_support::readAll(dir / "d.tds"), "x\r\n");
}
