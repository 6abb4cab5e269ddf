// The working folder reached by other paths than its settings' one (a link, "dir/.", a
// relative path), the folder changed while serving, the server switched off and on, and
// an EXIT whose answer the folder refuses for a while.

#include "serverfixture.h"

#include "server/engine/folderlock.h"
#include "server/engine/workfolder.h"

#include <unistd.h>

namespace {

using namespace server_test;
using Lines = std::vector<std::string>;

class FolderPaths : public ServerTest {
protected:
    void SetUp() override { load("node 23:000000000104\ntds demo-bridge.tds\n"); }
    bool listRequest(const std::string& name)
    {
        return request({"REQUESTDATETIME " + name, "CLEARNODELIST", "ADDNODE A1B2C3D4E5F60712", "LISTNODELIST"});
    }
    Host otherHost{mainStub, factory};
    server::RequestEngine other{otherHost, otherHost};
};

// Every spelling of one folder must come down to a single lock. The spellings tried are a symlink,
// a trailing ".", a "sub/.." detour, a path relative to the current directory, and the link with a
// trailing separator.
TEST(FolderLockPaths, OneFolderByEveryPathIsOneLock)
{
    testing_support::TempDir dir;
    const fs::path work = dir / "work";
    fs::create_directories(work);
    fs::create_directory_symlink(work, dir / "link");
    // fs::relative builds the path from the current directory, so its text depends on where the
    // test runs, but it still names the same folder.
    const fs::path relative = fs::relative(work, fs::current_path());

    // Both locks are made inside the loop body, so each pass starts with no lock left over from
    // the spelling before it.
    for (const fs::path& again : {dir / "link", work / ".", work / "sub" / "..", relative, dir / "link" / ""}) {
        // "sub/.." resolves only once "sub" exists, so that subfolder is made just before that
        // spelling is tried.
        if (again == work / "sub" / "..")
            fs::create_directories(work / "sub");
        server::FolderLock a;
        ASSERT_EQ(a.take(work), server::FolderLock::Take::Taken);
        // The holder taking it again by another path keeps it.
        EXPECT_EQ(a.take(again), server::FolderLock::Take::Taken) << again;
        EXPECT_TRUE(a.holds(work)) << again;
        EXPECT_TRUE(a.holds(again)) << again;
        // Anyone else finds it taken, by either path.
        server::FolderLock b;
        // Busy comes back to a second FolderLock object of the same process, so the lock is seen
        // inside one process and not only across processes.
        EXPECT_EQ(b.take(again), server::FolderLock::Take::Busy) << again;
        EXPECT_EQ(b.take(work), server::FolderLock::Take::Busy) << again;
    }
}

// Choosing the served folder again under another spelling must not give it up. It shows no
// served-elsewhere text and keeps answering requests in it.
TEST_F(FolderPaths, TheServedFolderChosenAgainByAnotherPathStaysServed)
{
    fs::create_directory_symlink(work, dir / "link");
    startServer();
    ASSERT_FALSE(engine.servedElsewhere);
    for (const fs::path& again : {dir / "link", work / ".", work}) {
        engine.Browse_Chosen(again.string());
        EXPECT_FALSE(engine.servedElsewhere) << again << engine.status;
        EXPECT_EQ(host.servedText, "") << again;
        // The request stamps the spelling into its date line, so each answer can be told apart
        // from the one before.
        ASSERT_TRUE(listRequest("by " + again.string())) << engine.status;
        EXPECT_EQ(client.responseLines(), (Lines{"Requestdatetime by " + again.string(), "A1B2C3D4E5F60712"}));
    }
    // Still its own: a second server finds it served.
    other.Form_Load();
    EXPECT_TRUE(other.servedElsewhere);
}

// A second engine pointed at a link to the served folder must treat the folder as taken. Its ticks
// leave the waiting request and its ack alone, and the first engine answers.
TEST_F(FolderPaths, ASecondServerOnALinkToTheFolderLeavesItAlone)
{
    fs::create_directory_symlink(work, dir / "link");
    startServer();
    other.Form_Load();
    other.Browse_Chosen((dir / "link").string());
    EXPECT_TRUE(other.servedElsewhere) << other.status;
    client.send(testing_support::RequestClient::requestText({"FAMILY 35", "READTEDS"}));
    // Five ticks of the second engine. None may queue a job, which would make JobQueLast differ
    // from -1, and none may remove the ack.
    for (int i = 0; i < 5; ++i)
        other.ServerTimer_Timer();
    EXPECT_EQ(shell::jobQueue().JobQueLast(), -1);
    EXPECT_TRUE(client.ackPresent());
    // Only the first engine is stepped while waiting; 20 seconds covers its READTEDS run.
    ASSERT_TRUE(client.waitForAnswer(std::chrono::seconds(20), [this] { step(); }));
}

// Moving the first server away frees the old folder, and the second takes it at its next tick.
// Moving back then finds that folder held.
TEST_F(FolderPaths, AServerMovedToAnotherFolderLetsTheFirstGo)
{
    startServer();
    other.Form_Load();
    ASSERT_TRUE(other.servedElsewhere);
    const fs::path work2 = dir / "work2";
    fs::create_directories(work2);
    engine.Browse_Chosen(work2.string());
    EXPECT_FALSE(engine.servedElsewhere) << engine.status;
    // The second engine retries the lock only in its timer tick, so it stays servedElsewhere until
    // this call.
    other.ServerTimer_Timer();
    EXPECT_FALSE(other.servedElsewhere) << other.status;
    // Back to the first folder, now the other's: this one leaves it alone.
    engine.Browse_Chosen(work.string());
    EXPECT_TRUE(engine.servedElsewhere) << engine.status;
}

// Switching the server off stops serving but keeps the folder, so another engine still finds it
// taken. Switched on, the first engine answers requests again.
TEST_F(FolderPaths, AServerSwitchedOffKeepsItsFolderAndServesItWhenSwitchedOn)
{
    startServer();
    engine.T_block_Server_Click(0);
    other.Form_Load();
    EXPECT_TRUE(other.servedElsewhere);
    engine.T_block_Server_Click(1);
    EXPECT_FALSE(engine.servedElsewhere);
    ASSERT_TRUE(listRequest("on again")) << engine.status;
    EXPECT_EQ(client.responseLines(), (Lines{"Requestdatetime on again", "A1B2C3D4E5F60712"}));
}

// While on, the working folder refuses every change, as a read-only one does.
struct RefusingFolder {
    // Turns refusal off when the guard leaves scope, which also happens when an ASSERT returns
    // early, so later tests start with a folder that takes changes.
    ~RefusingFolder() { server::WorkFolder::refuseChangesForTest(false); }
    void set(bool on) { server::WorkFolder::refuseChangesForTest(on); }
};

// The folder starts refusing just before the node is written, so the WRITETEDS answer cannot be
// stored yet. EXIT must not end the program until that answer is written and the ack removed.
TEST_F(FolderPaths, AnExitWaitsForTheAnswerTheFolderRefusedWhileTheNodeWasWritten)
{
    startServer();
    RefusingFolder folder;
    bool wrote = false;
    // beforeWrite runs inside the run, before the node write, so everything after it meets a
    // refusing folder.
    host.beforeWrite = [&] {
        folder.set(true);
        wrote = true;
    };
    client.send(testing_support::RequestClient::requestText(
        {"REQUESTDATETIME bye", "FAMILY 35", "UTID 919106", "%SerialNumber=\"77\"", "WRITETEDS", "EXIT"}));
    // Steps until the hook has run and the job queue is empty. The 200-step bound makes a stalled
    // run fail the assertion below instead of hanging.
    for (int i = 0; i < 200 && !(wrote && shell::jobQueue().JobQueLast() < 0); ++i)
        step();
    ASSERT_TRUE(wrote) << engine.status;
    step();
    EXPECT_TRUE(client.ackPresent());
    // host.ended counts program ends; zero shows that EXIT waited while the answer could not be
    // written.
    EXPECT_EQ(host.ended, 0) << "ended with its answer unwritten";
    folder.set(false);
    // With changes allowed again, a few steps let the held answer be written and the ack removed.
    for (int i = 0; i < 5 && client.ackPresent(); ++i)
        step();
    EXPECT_FALSE(client.ackPresent());
    EXPECT_EQ(client.responseLines().back(), "OK") << engine.status;
    EXPECT_EQ(host.ended, 1);
}

} // namespace
