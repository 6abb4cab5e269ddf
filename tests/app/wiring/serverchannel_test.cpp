// Requests that choose an amplifier channel, on virtual time: the request engine, the
// amplifier window as the program wires it and the simulated chain on an in-memory line.
// The first run only selects the channel; the amplifier window scans it and reads its
// TEDS; the resume run carries out every other line once.

#include "app/editorwiring.h"
#include "app/keptwindowhook.h"
#include "app/nodewiring.h"
#include "app/resetallstate.h"
#include "app/amplifierwindowhost.h"
#include "app/documentfields.h"

#include "amplifier/model/peloxmodel.h"
#include "amplifier/peloxf/peloxf.h"
#include "core/base/corestate.h"
#include "core/base/message.h"
#include "core/base/settings.h"
#include "core/base/trace.h"
#include "core/lists/listsstate.h"
#include "core/lists/manufacturerlist.h"
#include "core/tdl/tdlstate.h"
#include "core/tdl/templateparser.h"
#include "device/amplink/peloxtransport.h"
#include "device/base/devicestate.h"
#include "device/drivers/driverstate.h"
#include "device/onewire/onewirestate.h"
#include "editor/tedswindow/editornodewindowfactory.h"
#include "editor/tedswindow/editorstate.h"
#include "platform/base/clock.h"
#include "platform/base/messagebox.h"
#include "platform/base/scopedhook.h"
#include "server/engine/requestengine.h"
#include "server/engine/suppressingmessagebox.h"
#include "shell/jobs/jobqueue.h"
#include "shell/nodes/doscan.h"
#include "shell/nodes/nodelist.h"
#include "shell/nodes/windowgraveyard.h"
#include "sim/amplifier/amplifierchain.h"
#include "sim/onewire/simscratcheeprom.h"
#include "sim/serial/memoryserialport.h"
#include "tests/app/wiring/freshprogram.h"
#include "tests/kit/memorytrace.h"
#include "tests/kit/minimalnodewindowfactory.h"
#include "tests/kit/scriptedmessagebox.h"
#include "tests/kit/virtualclock.h"
#include "tests/support/nodewindowrelease.h"
#include "tests/support/qtapp.h"
#include "editor/tedswindow/editorstate.h"
#include "tests/support/requestclient.h"
#include "tests/support/ownerserverhost.h"
#include "tests/support/quietserverview.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace {

using Lines = std::vector<std::string>;
namespace fs = std::filesystem;

// The node ID that channel 3's listing and write responses must report.
const std::string kAccelerometer = "A900000091E4D223";

// The main window's scan job.
struct MainStub final : shell::JobsOf<shell::MainJob> {
    // Ignores which main job was posted and its parameter: every job runs a scan until the search
    // pass ends, so a posted scan finishes inside a single queue tick.
    void DoJob(shell::MainJob, const shell::JobParam&) override { shell::scanUntilPassEnds(); }
    std::string name() const override { return "MainF"; }
};

// What the program's wiring does for the engine, the amplifier link being the interface.
struct Host final : testing_support::OwnerServerHost, testing_support::QuietServerView {
    // The stub and the amplifier window host are held by reference, so the fixture declares both
    // before this Host.
    Host(MainStub& m, editor::EditorNodeWindowFactory& f, app::AmplifierWindowHost& a)
        : OwnerServerHost(f), main(m), amp(a)
    {
    }
    bool amplifierLinkChosen() override { return true; }
    // The request's parameter is dropped; every main job goes into the queue with 0.
    void postMainJob(shell::MainJob job, int) override { shell::jobQueue().Insert_In_JobQue(main, job, 0LL); }
    // Counts each rescan before queueing it, so a test can compare amplifierJobs before and after
    // a request to see whether a channel scan was asked for.
    void rescanAmplifierChannel() override
    {
        ++amplifierJobs;
        // Dereferences window() without a check, so a loaded amplifier window from startChain is a
        // precondition.
        shell::jobQueue().Insert_In_JobQue(amp.window()->model(), amplifier::AmplifierJob::ReadChannelTeds, 0LL);
    }
    // False when no amplifier window is loaded; otherwise whatever the model's own Select_Channel
    // answers.
    bool Select_Channel(int n) override { return amp.window() && amp.window()->model().Select_Channel(n); }

    MainStub& main;
    app::AmplifierWindowHost& amp;
    int amplifierJobs = 0;
};

// A fixed timestamp keeps log lines such as "Request (c3) for ListFullTEDS : NOW" comparable.
std::string fixedNow() { return "NOW"; }

class ChannelRequest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing_support::ensureApplication(); }

    // The fresh program comes first so the settings path and keys below are not reset afterwards;
    // Form_Load comes last so it reads the workdir, the enabled flag and the 0.1 poll time written
    // just before it.
    ChannelRequest()
    {
        wiringtest::freshProgramWithShippedLibrary();
        core::coreState().IniPath = dir / "settings.txt";
        core::ReadManufacturerList(testing_support::dataDir() / "ManufacturerList.xdl", core::listsState().Manufacturers);
        shell::jobQueue().StartJobQue();
        engine.nowText = &fixedNow;
        fs::create_directories(work);
        const auto& ini = core::coreState().IniPath;
        core::Inifile_CreateKeyWithValue(ini, "T-block workdir", work.string());
        core::Inifile_CreateKeyWithValue(ini, "T-block server enabled", 1);
        core::Inifile_CreateKeyWithValue(ini, "T-block pooltime", "0.1");
        engine.Form_Load();
    }
    ~ChannelRequest() override
    {
        // The amplifier window is unloaded only when one was loaded; tests that never call
        // startChain skip this.
        if (host.window())
            shell::amplifierWindow().unload();
        // The amplifier window hook is undone only after the window is unloaded.
        amplifierHook.reset();
        // The node windows go while the factory and the hooks are still there.
        testing_support::releaseNodeWindows();
        factory.releaseShared();
        portHook.reset();
        // Global state is reset last, after every hook that pointed into this fixture has been
        // removed.
        app::resetAllState();
    }

    // The chain of the fixture folder, or one described by text; the amplifier window
    // loaded and the chain read.
    void startChain(const std::string& text = {})
    {
        const fs::path fixtures = testing_support::fixturesDir() / "amplifier";
        platform::sim::AmplifierSimConfig c;
        std::string error;
        // An empty text means the fixture folder's chain.txt; in both cases relative file names
        // resolve against the fixture folder.
        const std::string description = text.empty() ? testing_support::readAll(fixtures / "chain.txt") : text;
        ASSERT_TRUE(platform::sim::parseAmplifierSimConfig(description, fixtures, c, error)) << error;
        chain = std::make_unique<platform::sim::AmplifierChain>(c);
        ASSERT_TRUE(chain->loadNetworks(error)) << error;
        // The port is attached to the chain and opened before the Pelox transport is pointed at
        // it, so the transport's first use finds an open line.
        port.attach(chain.get());
        ASSERT_TRUE(port.setPortOpen(true));
        portHook.emplace(&device::setPeloxPort, &port);
        device::deviceState().InterfaceType = device::InterfaceType::AmplifierLink;
        // The amplifier window comes from this fixture's host, so show() loads the window the
        // server host reaches through amp.
        amplifierHook.emplace(&shell::setAmplifierWindow, &host);
        shell::amplifierWindow().show();
        // Drains the jobs that showing the window queued, so each test starts with the chain
        // already read.
        runJobs();
    }
    void runJobs()
    {
        auto& q = shell::jobQueue();
        // Stops when the queue is empty (JobQueLast is -1) or after 50 ticks, so a job that keeps
        // queueing itself cannot stall the fixture.
        for (int n = 0; q.JobQueLast() >= 0 && n < 50; ++n)
            q.tick();
    }
    void step()
    {
        // The poll runs first, so jobs posted by a request it picks up run in the same step's
        // tick.
        engine.ServerTimer_Timer();
        shell::jobQueue().tick();
        // Deferred collection happens only here, because the node wiring's collect scheduler does
        // nothing.
        shell::collectDeferred();
    }
    bool request(const Lines& lines)
    {
        client.send(testing_support::RequestClient::requestText(lines));
        // step() runs between the checks, which is what lets the server poll and the queue move
        // while the client waits.
        return client.waitForAnswer(std::chrono::seconds(20), [this] { step(); });
    }
    Lines logLines() const { return testing_support::crlfLines(engine.status); }
    bool logHas(const std::string& line) const
    {
        const Lines l = logLines();
        return std::find(l.begin(), l.end(), line) != l.end();
    }
    platform::sim::SimScratchEeprom& accelerometer()
    {
        // Amplifier 1, channel 3, first node; at() throws if the channel's network is empty, and
        // the reference dynamic_cast throws if that node is not a scratchpad EEPROM.
        auto& nodes = chain->amplifier(1).channel(3).network().nodes();
        return dynamic_cast<platform::sim::SimScratchEeprom&>(*nodes.at(0));
    }

    testing_support::TempDir dir;
    fs::path work = dir / "work";
    platform::VirtualClock clock;
    platform::ScopedClock scopedClock{clock};
    platform::ScriptedMessageBox box;
    core::MemoryTrace trace;
    core::ScopedTrace scopedTrace{trace, false};
    shell::MinimalNodeWindowFactory others;
    editor::EditorNodeWindowFactory factory{others};
    app::KeptWindowHook factoryKept{factory};
    app::DocumentFields fields;
    app::AmplifierWindowHost host;
    MainStub mainStub;
    // Declared after mainStub, factory and host, whose references it keeps.
    Host serverHost{mainStub, factory, host};
    // One object serves as both the engine's host and its view.
    server::RequestEngine engine{serverHost, serverHost};
    platform::ScopedHook<core::MessageSuppressor*> suppressorHook{&core::setMessageSuppressor, &engine};
    server::SuppressingMessageBox suppressing{box, engine};
    // Message boxes go through the suppressing box, which hands them to the engine, so a refusal
    // appears in the log and box.shown stays empty.
    platform::ScopedMessageBox scopedBox{suppressing};
    testing_support::RequestNeighbours neighbours{engine};
    // A no-op collector; step() calls collectDeferred itself.
    app::NodeWiring wiring{{.windows = &factory, .collect = [](int) {}, .scanStep = shell::scanOneStep}};
    app::EditorWiring editorWiring{{.neighbours = &neighbours}};
    std::unique_ptr<platform::sim::AmplifierChain> chain;
    platform::MemorySerialPort port;
    // Optional so that startChain installs it late and the destructor removes it in a fixed order.
    std::optional<platform::ScopedHook<platform::SerialPort*>> portHook;         // from startChain
    std::optional<platform::ScopedHook<shell::AmplifierWindow*>> amplifierHook;  // from startChain
    testing_support::RequestClient client{work};
};

TEST_F(ChannelRequest, ListsTheTedsOfTheChosenChannel)
{
    startChain();
    ASSERT_TRUE(request({"REQUESTDATETIME c3", "SELECT_CHANNEL 3", "FAMILY 35", "LISTFULLTEDS"}));
    const Lines listing = client.responseLines();
    // On a short listing, the log is printed to show where the request stopped.
    ASSERT_GE(listing.size(), 4u) << testing::PrintToString(logLines());
    EXPECT_EQ(listing[0], "Requestdatetime c3");
    EXPECT_EQ(listing[1], "Device DS2433");
    EXPECT_EQ(listing[2], "Node ID " + kAccelerometer);
    EXPECT_EQ(listing.back(), "Checksum is ok");
    EXPECT_EQ(device::deviceState().SelectedChannel, 3);
    // One header: the listing ran in the resume run only.
    const Lines log = logLines();
    EXPECT_EQ(std::count(log.begin(), log.end(), "Request (c3) for ListFullTEDS : NOW"), 1);
    EXPECT_EQ(log.back(), "Request (c3)  completed succesfully");
    EXPECT_TRUE(box.shown.empty());
}

TEST_F(ChannelRequest, WritesOnceWhereverTheSelectionStands)
{
    startChain();
    ASSERT_TRUE(request({"SELECT_CHANNEL 3", "FAMILY 35", "%SerialNumber=\"4711\"", "WRITETEDS"}));
    EXPECT_EQ(client.responseLines(), (Lines{"Device DS2433", "Node ID: " + kAccelerometer, "OK"}))
        << testing::PrintToString(logLines());
    // A single write gives the baseline that the second request must double.
    const int copies = accelerometer().copies();
    EXPECT_GT(copies, 0);

    // Lines before SELECT_CHANNEL run once too, after the channel's scan.
    engine.cbClearLog_Click();
    ASSERT_TRUE(request({"FAMILY 35", "%SerialNumber=\"4712\"", "WRITETEDS", "SELECT_CHANNEL 3"}));
    EXPECT_EQ(client.responseLines().back(), "OK");
    const Lines log = logLines();
    EXPECT_EQ(std::count(log.begin(), log.end(), "Request () for WriteTEDS : NOW"), 1);
    // Exactly double means the second request also wrote once, even with SELECT_CHANNEL placed
    // last.
    EXPECT_EQ(accelerometer().copies(), 2 * copies);
}

TEST_F(ChannelRequest, UnknownChannelAbortsTheRequest)
{
    startChain();
    // Taken after startChain, so the jobs that loading the window queued are not counted.
    const auto jobsBefore = serverHost.amplifierJobs;
    ASSERT_TRUE(request({"REQUESTDATETIME x", "SELECT_CHANNEL 99", "FAMILY 35", "WRITETEDS"}));
    EXPECT_EQ(logLines(), (Lines{"Error: specified channel not found", "Request is cancled: NOW", "Request (x)  failed"}));
    EXPECT_EQ(serverHost.amplifierJobs, jobsBefore);
    // Zero shows the aborted request never reached the node.
    EXPECT_EQ(accelerometer().copies(), 0);
    EXPECT_TRUE(box.shown.empty());
}

TEST_F(ChannelRequest, RefusedFirmwareIsLoggedNotShown)
{
    // A chain given as text in place of chain.txt, with a single channel 3.
    startChain("amplifier Type 6180\nserial 1800417\nfirmware 1.2.10\nchannel 3 multidrop accelerometer.txt\n");
    ASSERT_TRUE(request({"SELECT_CHANNEL 3", "FAMILY 35", "LISTFULLTEDS"}));
    const Lines log = logLines();
    ASSERT_GE(log.size(), 2u);
    // The suppressed box comes first; the failed channel selection follows it in the log.
    EXPECT_TRUE(log[0].starts_with("MsgBox suppressed: Pelox does not support IEEE P1451")) << log[0];
    EXPECT_TRUE(logHas("Error: specified channel not found"));
    EXPECT_EQ(log.back(), "Request ()  failed");
    EXPECT_TRUE(box.shown.empty());
}

} // namespace
