// One working folder, one server: a second server (another engine of this process, or
// another process holding the folder) leaves every file of the folder alone and says so,
// and serves the folder once the first has gone, also when it was killed. And an answer
// the folder refuses while the node is written is written before the ack goes.

#include "serverfixture.h"

#include "server/engine/folderlock.h"
#include "server/engine/workfolder.h"

#include <csignal>
#include <fstream>
#include <map>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace server_test;
using platform::sim::RomCode;
using Lines = std::vector<std::string>;

const std::string k4k = RomCode::make(0x23, 0x104).nodeId();

// Every file of the folder with its bytes.
std::map<std::string, std::string> filesOf(const fs::path& folder)
{
    std::map<std::string, std::string> out;
    for (const auto& e : fs::directory_iterator(folder))
        out[e.path().filename().string()] = testing_support::readAll(e.path());
    return out;
}

class OneFolder : public ServerTest {
protected:
    void SetUp() override { load("node 23:000000000104\ntds demo-bridge.tds\n"); }
    // A request waiting in the folder, the answer of one before and a temporary file a
    // cut-off write left.
    void pendingRequest()
    {
        fs::create_directories(work);
        std::ofstream(work / "TEDS_res.txt") << "earlier answer\r\n";
        std::ofstream(work / ".TEDS_tmp.99999.1.part") << "half";
        client.send(testing_support::RequestClient::requestText({"FAMILY 35", "READTEDS"}));
    }
    // The second server: the same settings, its own window and program around it.
    Host otherHost{mainStub, factory};
    server::RequestEngine other{otherHost, otherHost};
};

TEST_F(OneFolder, ASecondServerTouchesNothingAndServesOnceTheFirstHasGone)
{
    startServer();
    pendingRequest();
    const auto before = filesOf(work);
    other.Form_Load();
    const std::string line = server::kServedElsewhere + work.string() + "/, this program does not serve it";
    EXPECT_TRUE(other.servedElsewhere);
    EXPECT_EQ(otherHost.servedText, line);
    EXPECT_EQ(testing_support::crlfLines(other.status), Lines{line});
    for (int i = 0; i < 5; ++i)
        other.ServerTimer_Timer();
    other.acknowledge_Click();
    EXPECT_EQ(filesOf(work), before);
    EXPECT_EQ(shell::jobQueue().JobQueLast(), -1);
    EXPECT_EQ(testing_support::crlfLines(other.status), Lines{line}) << "said once";

    // The first one answers its request.
    ASSERT_TRUE(client.waitForAnswer(std::chrono::seconds(20), [this] { step(); }));
    EXPECT_NE(client.responseLines(), Lines{"earlier answer"});
    EXPECT_FALSE(fs::exists(work / ".TEDS_tmp.99999.1.part"));

    // Closed, the first lets the folder go: the second takes it at its next poll, and the
    // request the first left is answered as not answered.
    client.send(testing_support::RequestClient::requestText({"FAMILY 35", "READTEDS"}));
    engine.Form_Unload();
    other.ServerTimer_Timer();
    EXPECT_FALSE(other.servedElsewhere);
    EXPECT_EQ(otherHost.servedText, "");
    EXPECT_FALSE(client.ackPresent());
    EXPECT_EQ(client.responseLines(), Lines{server::kNotAnswered});
    // The first, loaded again, is the second one now.
    engine.Form_Load();
    EXPECT_TRUE(engine.servedElsewhere);
}

TEST_F(OneFolder, AProcessHoldingTheFolderKeepsItUntilItIsKilled)
{
    fs::create_directories(work);
    int ready[2], hold[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(hold), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Takes the folder, tells the test, and waits for ever.
        server::FolderLock lock;
        const char took = lock.take(work) == server::FolderLock::Take::Taken ? 'y' : 'n';
        (void)!::write(ready[1], &took, 1);
        char c;
        (void)!::read(hold[0], &c, 1);
        ::_exit(0);
    }
    ::close(ready[1]);
    ::close(hold[0]);
    char took = 0;
    ASSERT_EQ(::read(ready[0], &took, 1), 1);
    ASSERT_EQ(took, 'y');

    pendingRequest();
    const auto before = filesOf(work);
    startServer();
    step();
    EXPECT_TRUE(engine.servedElsewhere);
    EXPECT_EQ(filesOf(work), before);

    ::kill(child, SIGKILL);
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    ::close(ready[0]);
    ::close(hold[1]);
    // The lock went with the process: the next poll serves the folder and answers the
    // request the killed one left.
    step();
    EXPECT_FALSE(engine.servedElsewhere);
    EXPECT_FALSE(client.ackPresent());
    EXPECT_EQ(client.responseLines(), Lines{server::kNotAnswered});
    EXPECT_FALSE(fs::exists(work / ".TEDS_tmp.99999.1.part"));
    ASSERT_TRUE(request({"FAMILY 35", "UTID 919106", "%SerialNumber=\"5\"", "WRITETEDS"}));
    EXPECT_EQ(client.responseLines().back(), "OK");
}

// While on, the working folder refuses every change, as a read-only one does.
struct ReadOnlyFolder {
    explicit ReadOnlyFolder(bool on) { server::WorkFolder::refuseChangesForTest(on); }
    ~ReadOnlyFolder() { server::WorkFolder::refuseChangesForTest(false); }
    void set(bool on) { server::WorkFolder::refuseChangesForTest(on); }
};

TEST_F(OneFolder, AnAnswerTheFolderRefusesWhileTheNodeIsWrittenIsWrittenBeforeTheAckGoes)
{
    startServer();
    ReadOnlyFolder folder(false);
    bool wrote = false;
    host.beforeWrite = [&] {
        folder.set(true);
        wrote = true;
    };
    client.send(testing_support::RequestClient::requestText(
        {"REQUESTDATETIME ro", "FAMILY 35", "UTID 919106", "%SerialNumber=\"4711\"", "WRITETEDS"}));
    for (int i = 0; i < 200 && !(wrote && engine.ServerTimerEnabled && shell::jobQueue().JobQueLast() < 0); ++i)
        step();
    ASSERT_TRUE(wrote) << engine.status;
    // The node is written; the answer waits with the ack for the folder.
    EXPECT_TRUE(client.ackPresent());
    step();
    EXPECT_TRUE(client.ackPresent());
    folder.set(false);
    step();
    EXPECT_FALSE(client.ackPresent());
    EXPECT_EQ(client.responseLines(), (Lines{"Requestdatetime ro", "Device DS2433", "Node ID: " + k4k, "OK"}))
        << engine.status;
    // The node holds it.
    ASSERT_TRUE(request({"FAMILY 35", "LISTFULLTEDS"}));
    const Lines listing = client.responseLines();
    EXPECT_NE(std::find(listing.begin(), listing.end(), "%SerialNumber, \"Serial number\", \"4711\""), listing.end());
}

} // namespace
