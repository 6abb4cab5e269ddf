// Two real programs on one settings file serve one working folder: the first one started
// serves it, the second leaves every file there alone and says so, and takes the folder
// over once the first is killed (-9).

#include "server/engine/requestengine.h"
#include "tests/app/serverprogram.h"
#include "tests/support/requestclient.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <map>
#include <sys/wait.h>
#include <thread>

namespace fs = std::filesystem;
using testing_support::readAll;
using testing_support::RequestClient;
using testing_support::TempDir;
using Lines = std::vector<std::string>;

namespace {

constexpr auto kTimeout = std::chrono::seconds(60);

std::map<std::string, std::string> filesOf(const fs::path& folder)
{
    std::map<std::string, std::string> out;
    for (const auto& e : fs::directory_iterator(folder))
        out[e.path().filename().string()] = readAll(e.path());
    return out;
}

class TwoPrograms : public testing_support::ServerProgram {
protected:
    TempDir net;
    pid_t second = -1;

    void SetUp() override
    {
        fs::copy_file(testing_support::dataDir() / "demo-bridge.tds", net / "bridge.tds");
        net.write("net.txt", "node 23:000000000104\ntds bridge.tds\n");
        prepare("Dallas DS9097U");
    }
    void TearDown() override
    {
        killAndReap(second);
        if (pid > 0)
            ::kill(pid, SIGCONT);
        ServerProgram::TearDown();
    }
    std::vector<std::pair<std::string, std::string>> env() const
    {
        return {{"TEDSMITH_SIMNET", (net / "net.txt").string()}, {"TEDSMITH_DEBUG", "1"}};
    }
    // How often the stderr file errName holds text.
    std::size_t count(const std::string& errName, const std::string& text)
    {
        const std::string all = readAll(profile / errName);
        std::size_t n = 0;
        for (auto at = all.find(text); at != std::string::npos; at = all.find(text, at + text.size()))
            ++n;
        return n;
    }
    // Until the stderr file errName of a program holds text times times; false after the
    // timeout.
    bool says(const std::string& errName, const std::string& text, std::size_t times = 1)
    {
        for (const auto end = std::chrono::steady_clock::now() + kTimeout; std::chrono::steady_clock::now() < end;
             std::this_thread::sleep_for(std::chrono::milliseconds(20))) {
            if (count(errName, text) >= times)
                return true;
        }
        return false;
    }
    bool secondSays(const std::string& text) { return says("stderr2.txt", text); }
    // Until the program writing errName has left the folder alone in ten more polls (its
    // debug output says each); false after the timeout.
    bool tenPollsLeftAlone(const std::string& errName)
    {
        return says(errName, server::kPollLeftAlone, count(errName, server::kPollLeftAlone) + 10);
    }
    static std::string listRequest(const std::string& name)
    {
        return RequestClient::requestText(
            {"REQUESTDATETIME " + name, "CLEARNODELIST", "ADDNODE A1B2C3D4E5F60712", "LISTNODELIST"});
    }
};

TEST_F(TwoPrograms, TheSecondLeavesTheFolderAloneUntilTheFirstIsKilled)
{
    start(env());
    RequestClient client(work.path());
    ASSERT_TRUE(client.waitUntilServing(kTimeout)) << errors();

    // A request pending while the first is stopped; the second starts on the same settings.
    ::kill(pid, SIGSTOP);
    client.send(listRequest("one"));
    const auto before = filesOf(work.path());
    second = launch(env(), "stderr2.txt");
    ASSERT_GT(second, 0);
    ASSERT_TRUE(secondSays("Error: another program serves the working directory " + work.path().string() +
                           "/, this program does not serve it"))
        << readAll(profile / "stderr2.txt");
    ASSERT_TRUE(tenPollsLeftAlone("stderr2.txt")) << readAll(profile / "stderr2.txt");
    EXPECT_EQ(filesOf(work.path()), before);

    // The first answers its request.
    ::kill(pid, SIGCONT);
    ASSERT_TRUE(client.waitForAnswer(kTimeout)) << errors();
    EXPECT_EQ(client.responseLines(), (Lines{"Requestdatetime one", "A1B2C3D4E5F60712"}));

    // Killed, the first lets the folder go with its process: the second serves it.
    killAndReap(pid);
    ASSERT_TRUE(secondSays("The working directory " + work.path().string() + "/ is served by this program now"))
        << readAll(profile / "stderr2.txt");
    client.send(listRequest("two"));
    ASSERT_TRUE(client.waitForAnswer(kTimeout)) << readAll(profile / "stderr2.txt");
    EXPECT_EQ(client.responseLines(), (Lines{"Requestdatetime two", "A1B2C3D4E5F60712"}));
}

// The second program's settings name the same folder by another path: a link to it, or
// the folder with "/." after it, a path relative to the program's folder. It leaves the folder alone all the same.
TEST_F(TwoPrograms, TheSecondReachingTheFolderByAnotherPathLeavesItAlone)
{
    TempDir links;
    fs::create_directory_symlink(work.path(), links / "work");
    start(env());
    RequestClient client(work.path());
    ASSERT_TRUE(client.waitUntilServing(kTimeout)) << errors();
    ::kill(pid, SIGSTOP);
    client.send(listRequest("one"));
    const auto before = filesOf(work.path());

    int round = 0;
    for (const std::string& other : {(links / "work").string() + "/", work.path().string() + "/./",
                                     fs::relative(work.path(), program.path()).string() + "/"}) {
        SCOPED_TRACE(other);
        TempDir profile2;
        const fs::path ini1 = profile / "Morvelund" / "QT8061" / "QT8061_Inifile.txt";
        const fs::path ini2 = profile2 / "Morvelund" / "QT8061" / "QT8061_Inifile.txt";
        fs::create_directories(ini2.parent_path());
        fs::copy_file(ini1, ini2);
        core::Inifile_CreateKeyWithValue(ini2, "T-block workdir", other);
        auto e = env();
        e.emplace_back("AllUsersProfile", profile2.path().string());
        const std::string err = "stderr-other" + std::to_string(++round) + ".txt";
        second = launch(e, err);
        ASSERT_GT(second, 0);
        EXPECT_TRUE(says(err, "Error: another program serves the working directory")) << readAll(profile / err);
        EXPECT_TRUE(tenPollsLeftAlone(err)) << readAll(profile / err);
        EXPECT_EQ(filesOf(work.path()), before) << readAll(profile / err);
        killAndReap(second);
    }
    ::kill(pid, SIGCONT);
    ASSERT_TRUE(client.waitForAnswer(kTimeout)) << errors();
    EXPECT_EQ(client.responseLines(), (Lines{"Requestdatetime one", "A1B2C3D4E5F60712"}));
}

} // namespace
