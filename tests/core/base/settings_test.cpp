/*
 * Tests the inifile helpers on a settings file in a fresh temporary folder. Each key is written as
 * one "key : value" line ending in CRLF, with the key padded to 40 columns. Keys are read back
 * without regard to case. The tests check that a write keeps the other lines, the file's mode and
 * a symlink, refuses a file its owner may not write, and survives concurrent writers and a file
 * caught half-written. Errors go to a scripted message box, so tests can check each text; cases
 * about other users fork a child that drops to "nobody".
 */
#include "core/base/settings.h"

#include "platform/base/messagebox.h"
#include "tests/kit/scriptedmessagebox.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include "tests/kit/virtualclock.h"

#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using testing_support::readAll;
using testing_support::TempDir;

namespace {

class SettingsTest : public ::testing::Test {
protected:
    TempDir dir;
    // Each test gets its own TempDir, so the settings file starts out missing unless the test
    // writes it.
    std::filesystem::path ini = dir / "QT8061_Inifile.txt";
    platform::ScriptedMessageBox box;
    platform::ScopedMessageBox scoped{box};
};

TEST_F(SettingsTest, FirstWriteCreatesPaddedLine)
{
    ASSERT_TRUE(core::Inifile_CreateKeyWithValue(ini, "ComSpeed", 1));
    // The key is padded to 40 columns: "ComSpeed" is 8 characters plus 32 spaces, and "Version" is
    // 7 plus 33.
    EXPECT_EQ(readAll(ini), "ComSpeed" + std::string(32, ' ') + ": 1\r\n");
    // No temporary file is left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST_F(SettingsTest, NumbersAndCommas)
{
    core::Inifile_CreateKeyWithValue(ini, "A", 2.5);
    core::Inifile_CreateKeyWithValue(ini, "B", "3,5");
    core::Inifile_CreateKeyWithValue(ini, "Dir", "/home/x/a,b");
    core::Inifile_CreateKeyWithValue(ini, "Neg", -0.125);
    std::string v;
    core::Inifile_Read_String_Value(ini, "A", v);
    EXPECT_EQ(v, "2.5");
    core::Inifile_Read_String_Value(ini, "B", v);
    // A comma in a number-like value reads back as a point, so "3,5" gives "3.5"; the comma inside
    // the path value is kept.
    EXPECT_EQ(v, "3.5");
    core::Inifile_Read_String_Value(ini, "Dir", v);
    EXPECT_EQ(v, "/home/x/a,b");
    core::Inifile_Read_String_Value(ini, "Neg", v);
    EXPECT_EQ(v, "-0.125");
}

TEST_F(SettingsTest, ReplacesCaseInsensitiveKeepingSpellingAndOtherLines)
{
    // The file has LF endings and a lower-case key. The rewrite keeps the comment line and the
    // key's own spelling, pads it to 40 columns and ends every line with CRLF.
    dir.write("QT8061_Inifile.txt", "# comment line\ncomspeed                                : 7\nOther : x\n");
    ASSERT_TRUE(core::Inifile_CreateKeyWithValue(ini, "ComSpeed", 3));
    EXPECT_EQ(readAll(ini), "# comment line\r\ncomspeed" + std::string(32, ' ') + ": 3\r\nOther : x\r\n");
    int n = 0;
    EXPECT_EQ(core::Inifile_Read_Integer_Value(ini, "COMSPEED", n), core::IniFound);
    EXPECT_EQ(n, 3);
}

TEST_F(SettingsTest, ReadValueStopsAtNextSeparatorAndLastLineWins)
{
    // A value ends at the next ": " separator, and of two lines with the same key the last one
    // counts, so this gives "a".
    dir.write("QT8061_Inifile.txt", "Key: first\r\nKey: a: b\r\n");
    std::string v;
    EXPECT_EQ(core::Inifile_Read_String_Value(ini, "key", v), core::IniFound);
    EXPECT_EQ(v, "a");
}

TEST_F(SettingsTest, MissingFileOrKey)
{
    std::string v = "x";
    EXPECT_EQ(core::Inifile_Read_String_Value(ini, "Version", v), core::IniMissing);
    // A missing file gives IniMissing, clears the output and shows no message.
    EXPECT_EQ(v, "");
    core::Inifile_CreateKeyWithValue(ini, "Version", "0.1.0");
    EXPECT_EQ(core::Inifile_Read_String_Value(ini, "Other", v), core::IniMissing);
    EXPECT_TRUE(box.shown.empty());
}

TEST_F(SettingsTest, LineWithoutSeparatorIsIgnored)
{
    // A line with no separator defines no key, and it is skipped without an error.
    dir.write("QT8061_Inifile.txt", "ComSpeed\r\nInterface: 1\r\n");
    std::string v;
    EXPECT_EQ(core::Inifile_Read_String_Value(ini, "ComSpeed", v), core::IniMissing);
    EXPECT_EQ(core::Inifile_Read_String_Value(ini, "Interface", v), core::IniFound);
    EXPECT_TRUE(box.shown.empty());
}

TEST_F(SettingsTest, IntegerReaderRoundsAndClamps)
{
    struct Case { const char* text; int want; };
    // Worked cases: halves round to even (2.5 to 2, 3.5 to 4), leading digits are kept ("12abc" to
    // 12), text with no number gives 0, values are clamped to 32767 and -32768, and leading spaces
    // are skipped.
    const Case cases[] = {{"2.5", 2}, {"3.5", 4}, {"-7", -7}, {"12abc", 12}, {"abc", 0}, {"99999999999", 32767}, {"-1e9", -32768}, {"  4", 4}};
    for (const auto& c : cases) {
        core::Inifile_CreateKeyWithValue(ini, "N", std::string(c.text));
        // n starts at 1, so a reader that left it untouched would fail the check.
        int n = 1;
        EXPECT_EQ(core::Inifile_Read_Integer_Value(ini, "N", n), core::IniFound) << c.text;
        EXPECT_EQ(n, c.want) << c.text;
    }
}

TEST_F(SettingsTest, FailedWriteKeepsOldFileAndReports)
{
    core::Inifile_CreateKeyWithValue(ini, "Version", "1");
    const std::string before = readAll(ini);
    // A 41-character key does not fit the 40-column pad. The write fails with one message and
    // leaves the file unchanged.
    EXPECT_FALSE(core::Inifile_CreateKeyWithValue(ini, std::string(41, 'K'), "x"));
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_EQ(box.shown[0].prompt.rfind("Error creating Value in inifile. (Function Inifile_CreateKeyWithValue)\r\n\r\nFilename = ", 0), 0u);
    EXPECT_EQ(readAll(ini), before);
    // A folder that cannot be written: the old file stays.
    std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    // The folder now allows only reading and entering, so the file cannot be replaced in it.
    const bool wrote = core::Inifile_CreateKeyWithValue(ini, "Version", "2");
    std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_all);
    // The process runs as root here, which ignores the folder's mode, so a write may succeed and
    // is not checked.
    if (::geteuid() != 0) { // root ignores folder permissions
        EXPECT_FALSE(wrote);
    }
    if (!wrote) {
        EXPECT_EQ(readAll(ini), before);
    }
}

// Writes only what changes, never replaces a file the user made read-only, and names the
// integer reader in its own error.
TEST_F(SettingsTest, UnchangedValueLeavesTheFileAloneAndAReadOnlyFileIsNeverReplaced)
{
    ASSERT_TRUE(core::Inifile_CreateKeyWithValue(ini, "Version", "1.2"));
    struct stat first {};
    ASSERT_EQ(::stat(ini.c_str(), &first), 0);
    ASSERT_TRUE(core::Inifile_CreateKeyWithValue(ini, "Version", "1.2"));
    struct stat second {};
    ASSERT_EQ(::stat(ini.c_str(), &second), 0);
    // An unchanged inode shows that writing an equal value did not replace the file.
    EXPECT_EQ(second.st_ino, first.st_ino) << "an unchanged value must not rewrite the file";

    ::chmod(ini.c_str(), 0444);
    const std::string before = readAll(ini);
    // The file is now mode 0444. Writing the value it already holds succeeds and shows no message,
    // because nothing has to change.
    EXPECT_TRUE(core::Inifile_CreateKeyWithValue(ini, "Version", "1.2"));
    EXPECT_TRUE(box.shown.empty());
    // A new value is refused with one message that mentions "read-only", and both the mode and the
    // content stay as they were.
    EXPECT_FALSE(core::Inifile_CreateKeyWithValue(ini, "Version", "1.3"));
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_EQ(box.shown[0].prompt.rfind("Error creating Value in inifile. (Function Inifile_CreateKeyWithValue)", 0), 0u);
    EXPECT_NE(box.shown[0].prompt.find("read-only"), std::string::npos);
    struct stat after {};
    ASSERT_EQ(::stat(ini.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode & 0777, 0444u);
    EXPECT_EQ(readAll(ini), before);
    std::string v;
    EXPECT_EQ(core::Inifile_Read_String_Value(ini, "Version", v), core::IniFound);
    EXPECT_EQ(v, "1.2");
}

TEST_F(SettingsTest, ReplacedFileKeepsItsPermissions)
{
    ASSERT_TRUE(core::Inifile_CreateKeyWithValue(ini, "A", "1"));
    ::chmod(ini.c_str(), 0600);
    // The file was set to 0600 in between, and the replaced file keeps that mode.
    ASSERT_TRUE(core::Inifile_CreateKeyWithValue(ini, "A", "2"));
    struct stat st {};
    ASSERT_EQ(::stat(ini.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// Another program rewriting the file in place: a read that finds it empty or cut waits
// until it stands still, so no key is lost and no start-up runs on empty settings.
TEST_F(SettingsTest, FileCaughtEmptyOrCutIsReadAgainNotTakenAsEmpty)
{
    const std::string full = "Version                                 : 7\r\n"
                             "T-block Server Active at startup        : True\r\n";
    platform::VirtualClock clock;
    platform::ScopedClock scopedClock{clock};
    // Two ways the file is caught: empty, and cut after 20 bytes in the middle of the first key
    // line.
    for (const std::string& caught : {std::string(), full.substr(0, 20)}) {
        dir.write("QT8061_Inifile.txt", caught);
        // The observer runs when the virtual clock moves and writes the full file. So a reader
        // that waits for the file to settle finds both keys once its wait advances the clock.
        const int id = clock.addObserver([&](platform::TimePoint) { dir.write("QT8061_Inifile.txt", full); });
        std::string v;
        EXPECT_EQ(core::Inifile_Read_String_Value(ini, "T-block Server Active at startup", v), core::IniFound);
        EXPECT_EQ(v, "True");
        dir.write("QT8061_Inifile.txt", caught);
        // The write is also handed the caught file first. It must wait in the same way and keep
        // both keys from the full file.
        ASSERT_TRUE(core::Inifile_CreateKeyWithValue(ini, "Com port", 2));
        // The observer is removed each round, so the next round starts with the caught file again.
        clock.removeObserver(id);
        const std::string now = readAll(ini);
        EXPECT_NE(now.find("T-block Server Active at startup        : True"), std::string::npos) << now;
        EXPECT_NE(now.find("Version                                 : 7"), std::string::npos) << now;
        EXPECT_NE(now.find("Com port"), std::string::npos) << now;
    }
    // A file that stays empty is an empty settings file.
    dir.write("QT8061_Inifile.txt", "");
    // With no observer the file stays empty, so it is taken as empty settings and the write leaves
    // the single new line.
    ASSERT_TRUE(core::Inifile_CreateKeyWithValue(ini, "Com port", 3));
    EXPECT_EQ(readAll(ini), "Com port                                : 3\r\n");
}

// The request server locks its working folder, which may be the settings folder.
TEST_F(SettingsTest, ALockOnTheFolderDoesNotHoldUpAWrite)
{
    const int folder = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(folder, 0);
    ASSERT_EQ(::flock(folder, LOCK_EX), 0);
    // The write must go through, with no message, while another descriptor holds an exclusive
    // flock on the folder.
    EXPECT_TRUE(core::Inifile_CreateKeyWithValue(ini, "Com port", 1));
    EXPECT_TRUE(box.shown.empty());
    ::close(folder);
}

// Two programs writing keys at once: the read-modify-write is locked, no key is lost.
TEST_F(SettingsTest, ConcurrentWritersLoseNoKey)
{
    constexpr int kWriters = 3, kKeys = 40;
    std::vector<pid_t> kids;
    int go[2];
    // The pipe is a start gate. Each child blocks in read until the parent closes the write end;
    // read then returns 0, so all writers start together. Any byte read means exit 3.
    ASSERT_EQ(::pipe(go), 0);
    for (int w = 0; w < kWriters; ++w) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(go[1]);
            char c;
            if (::read(go[0], &c, 1) != 0)
                ::_exit(3);
            bool ok = true;
            // ok is combined after each call, so every key is still tried and a single failed
            // write makes the exit status 1.
            for (int k = 0; k < kKeys; ++k)
                ok = core::Inifile_CreateKeyWithValue(ini, "W" + std::to_string(w) + "K" + std::to_string(k), k) && ok;
            ::_exit(ok ? 0 : 1);
        }
        kids.push_back(pid);
    }
    ::close(go[0]);
    ::close(go[1]); // every writer starts now
    // The loop below waits for every child, and each must exit normally with status 0.
    for (pid_t pid : kids) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // All 3 × 40 = 120 keys must be present with their own values.
    for (int w = 0; w < kWriters; ++w)
        for (int k = 0; k < kKeys; ++k) {
            int n = -1;
            EXPECT_EQ(core::Inifile_Read_Integer_Value(ini, "W" + std::to_string(w) + "K" + std::to_string(k), n), core::IniFound);
            EXPECT_EQ(n, k);
        }
}

TEST_F(SettingsTest, AReadErrorNamesTheReaderThatWasCalled)
{
    // The key is written before the file's mode is set to 0 and the folder's to 0755, so the value
    // exists but only root could read it.
    core::Inifile_CreateKeyWithValue(ini, "ComSpeed", 3);
    ::chmod(ini.c_str(), 0);
    ::chmod(dir.path().c_str(), 0755);
    // A reader that may not open the file: a child that is not root (root reads any file).
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // As root, the child switches to another user id so that opening the file is denied; if it
        // cannot switch it exits with 2.
        if (::geteuid() == 0 && ::setuid(65534) != 0)
            ::_exit(2);
        std::string text = "x";
        int number = 1;
        const int stringResult = core::Inifile_Read_String_Value(ini, "ComSpeed", text);
        const int integerResult = core::Inifile_Read_Integer_Value(ini, "ComSpeed", number);
        // Each error message names the function that was called, then the file and the value name.
        // The outputs are cleared to "" and 0.
        const std::string tail = ")\r\n\r\nFilename = " + ini.string() + "\r\nValueName = ComSpeed";
        const bool ok = stringResult == core::IniReadError && integerResult == core::IniReadError && text.empty() &&
                        number == 0 && box.shown.size() == 2 &&
                        box.shown[0].prompt == "Error reading value from inifile. (Function Inifile_Read_String_Value" + tail &&
                        box.shown[1].prompt == "Error reading value from inifile. (Function Inifile_Read_Integer_Value" + tail;
        ::_exit(ok ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ::chmod(ini.c_str(), 0644);
    // The mode is restored before these assertions, which may return early.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "2: no other user to read as; 3: not both readers failed, each naming itself";
}

// Several lines of one key: the last one counts, so a value equal to an earlier line's
// is still a change and is written.
TEST_F(SettingsTest, AValueEqualToAnEarlierLineOfItsKeyIsStillWritten)
{
    // The key appears twice, and its last line (1) counts.
    dir.write("QT8061_Inifile.txt", "ComSpeed                                : 2\r\n"
                                    "ComSpeed                                : 1\r\n");
    int n = 0;
    ASSERT_EQ(core::Inifile_Read_Integer_Value(ini, "ComSpeed", n), core::IniFound);
    ASSERT_EQ(n, 1);
    // Writing 2, which equals the earlier line, must still change the file, so the value read back
    // is 2.
    ASSERT_TRUE(core::Inifile_CreateKeyWithValue(ini, "ComSpeed", 2));
    EXPECT_EQ(core::Inifile_Read_Integer_Value(ini, "ComSpeed", n), core::IniFound);
    EXPECT_EQ(n, 2) << readAll(ini);
}

// A hand-edited file whose last line has no line end is a whole file, read as it stands.
TEST_F(SettingsTest, ALastLineWithoutLineEndIsRead)
{
    // A virtual clock is installed, so any wait for the file to settle passes no real time.
    platform::VirtualClock clock;
    platform::ScopedClock scopedClock{clock};
    dir.write("QT8061_Inifile.txt", "Version                                 : 7\r\n"
                                    "ComSpeed                                : 4");
    int n = 0;
    EXPECT_EQ(core::Inifile_Read_Integer_Value(ini, "ComSpeed", n), core::IniFound);
    EXPECT_EQ(n, 4);
    ASSERT_TRUE(core::Inifile_CreateKeyWithValue(ini, "Com port", 2));
    // The rewrite gives the old last line its CRLF and adds the new key after it.
    EXPECT_EQ(readAll(ini), "Version                                 : 7\r\n"
                            "ComSpeed                                : 4\r\n"
                            "Com port                                : 2\r\n");
    EXPECT_TRUE(box.shown.empty());
}

// Any file its owner may not write counts as read-only, not only mode 444.
TEST_F(SettingsTest, AFileItsOwnerMayNotWriteIsNeverReplaced)
{
    // None of these modes lets the owner write. Each is refused with one message, and both content
    // and mode stay unchanged.
    for (const mode_t mode : {0400, 0440, 0404}) {
        dir.write("QT8061_Inifile.txt", "Version                                 : 1\r\n");
        ::chmod(ini.c_str(), mode);
        // The messages are cleared each round so the count is per mode. The mode is reset to 0644
        // at the end of the round, so the next dir.write can replace the file.
        box.shown.clear();
        EXPECT_FALSE(core::Inifile_CreateKeyWithValue(ini, "Version", "2")) << std::oct << mode;
        EXPECT_EQ(readAll(ini), "Version                                 : 1\r\n") << std::oct << mode;
        struct stat st {};
        ASSERT_EQ(::stat(ini.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, mode);
        EXPECT_EQ(box.shown.size(), 1u);
        ::chmod(ini.c_str(), 0644);
    }
}

// A settings file that is a link to the user's own file: the link stays, the file it names
// gets the key.
TEST_F(SettingsTest, ASettingsFileThatIsALinkStaysALink)
{
    const auto target = dir.write("mine.txt", "Version                                 : 1\r\n");
    std::filesystem::create_symlink(target, ini);
    // The link itself stays a link, and the key is appended to the file it names.
    ASSERT_TRUE(core::Inifile_CreateKeyWithValue(ini, "Com port", 3));
    EXPECT_TRUE(std::filesystem::is_symlink(ini));
    EXPECT_EQ(readAll(target), "Version                                 : 1\r\n"
                               "Com port                                : 3\r\n");
    int n = 0;
    EXPECT_EQ(core::Inifile_Read_Integer_Value(ini, "Com port", n), core::IniFound);
    EXPECT_EQ(n, 3);
}

// Run as an unprivileged user (for whom a folder's mode counts): a settings folder that
// cannot be written keeps the file as it was and says why; reading still works.
TEST_F(SettingsTest, AReadOnlySettingsFolderKeepsTheFileAndReports)
{
    const passwd* nobody = ::getpwnam("nobody");
    // The test needs root to switch users, and the user "nobody" to switch to.
    if (!nobody || ::geteuid() != 0)
        GTEST_SKIP() << "needs root and the user nobody";
    // The file and folder are then given to nobody, and the folder is made 0555, so even its owner
    // may not create or rename entries in it.
    dir.write("QT8061_Inifile.txt", "Version                                 : 1\r\n");
    ::chown(ini.c_str(), nobody->pw_uid, nobody->pw_gid);
    ::chown(dir.path().c_str(), nobody->pw_uid, nobody->pw_gid);
    ::chmod(dir.path().c_str(), 0555);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Exit code 10 means the child could not become nobody.
        if (::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0)
            ::_exit(10);
        int code = 0;
        // The failure bits add up; for example 6 means "not exactly one message" and "not read
        // back".
        if (core::Inifile_CreateKeyWithValue(ini, "Version", "2"))
            code |= 1;
        if (box.shown.size() != 1)
            code |= 2;
        std::string v;
        if (core::Inifile_Read_String_Value(ini, "Version", v) != core::IniFound || v != "1")
            code |= 4;
        ::_exit(code);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::chmod(dir.path().c_str(), 0755);
    // The folder is made writable again before these assertions, which may return early.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: reported written, 2: not one message, 4: not read back, 10: no setuid";
    EXPECT_EQ(readAll(ini), "Version                                 : 1\r\n");
    // Only the settings file is left in the folder, so the failed write left no temporary file
    // behind.
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"QT8061_Inifile.txt"});
}

TEST(Environment, ExpandsOrEmpty)
{
    ::setenv("TS_TEST_VAR", "  /tmp/profile  ", 1);
    // Surrounding spaces are trimmed, and the %NAME% form expands the same as the bare name.
    EXPECT_EQ(core::GetEnvironmentString("TS_TEST_VAR"), "/tmp/profile");
    EXPECT_EQ(core::GetEnvironmentString("%TS_TEST_VAR%"), "/tmp/profile");
    ::unsetenv("TS_TEST_UNSET");
    // An unset variable gives an empty string.
    EXPECT_EQ(core::GetEnvironmentString("TS_TEST_UNSET"), "");
}

} // namespace
