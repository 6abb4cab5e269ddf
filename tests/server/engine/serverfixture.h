#pragma once
// The request engine in process: TEDS windows on the simulated network (virtual time,
// the shipped template library), a working directory and settings file in a temporary
// folder, a host that forwards to the TEDS windows as the program does, a main-window
// stand-in that scans, and the test client. A request is sent, then poll ticks and
// queue ticks run until the ack file has gone.

#include "app/editorwiring.h"
#include "app/keptwindowhook.h"
#include "app/nodewiring.h"
#include "core/base/corestate.h"
#include "core/base/message.h"
#include "core/base/settings.h"
#include "core/base/trace.h"
#include "core/lists/listsstate.h"
#include "core/lists/manufacturerlist.h"
#include "core/tdl/tdlstate.h"
#include "core/tdl/templateparser.h"
#include "device/base/devicestate.h"
#include "device/drivers/driverstate.h"
#include "device/onewire/onewirestate.h"
#include "editor/nodelist/nodelistmodel.h"
#include "editor/tedswindow/editornodewindowfactory.h"
#include "editor/tedswindow/editorstate.h"
#include "platform/base/clock.h"
#include "platform/base/messagebox.h"
#include "platform/base/scopedhook.h"
#include "server/engine/requestengine.h"
#include "shell/iface/ifacestate.h"
#include "shell/jobs/jobqueue.h"
#include "shell/nodes/doscan.h"
#include "shell/nodes/nodehost.h"
#include "shell/nodes/nodelist.h"
#include "shell/nodes/windowgraveyard.h"
#include "sim/onewire/simbackend.h"
#include "sim/onewire/simnetwork.h"
#include "sim/onewire/simnode.h"
#include "tests/kit/memorytrace.h"
#include "tests/kit/minimalnodewindowfactory.h"
#include "tests/kit/scriptedmessagebox.h"
#include "tests/kit/virtualclock.h"
#include "tests/support/freshstate.h"
#include "tests/support/headlessteds.h"
#include "tests/support/nodewindowrelease.h"
#include "tests/support/ownerserverhost.h"
#include "tests/support/qtapp.h"
#include "tests/support/quietserverview.h"
#include "tests/support/requestclient.h"
#include "tests/support/shippedtemplates.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace server_test {

namespace fs = std::filesystem;

// The main window's jobs 1 (drop every node, scan again), 6 (scan, unless job 1 has just
// refilled the list) and 7 (mode).
struct MainStub final : shell::JobsOf<shell::MainJob> {
    void DoJob(shell::MainJob job, const shell::JobParam&) override
    {
        jobs.push_back(static_cast<int>(job));
        if (job == shell::MainJob::RescanAll) {
            shell::removeAllTransducers();
            shell::scanUntilPassEnds();
        }
        if (job == shell::MainJob::ScanUnlessRefilled)
            shell::scanUnlessRefilled();
    }
    std::string name() const override { return "MainF"; }
    std::vector<int> jobs;
};

// What the program's wiring does, with the main window and the program's end recorded.
struct Host final : testing_support::OwnerServerHost, testing_support::QuietServerView {
    Host(shell::JobsOf<shell::MainJob>& m, editor::EditorNodeWindowFactory& f) : OwnerServerHost(f), main(m) {}

    bool mainWindowVisible() override { return mainVisible; }
    void setMainWindowVisible(bool v) override { mainVisible = v; }
    bool amplifierLinkChosen() override { return amplifierLink; }
    void postMainJob(shell::MainJob job, int param) override { shell::jobQueue().Insert_In_JobQue(main, job, static_cast<long long>(param)); }
    void endProgram() override { ++ended; }
    void pollTimerChanged(bool enabled, int intervalMs) override
    {
        timerOn = enabled;
        if (pollTimer)
            pollTimer(enabled, intervalMs);
    }
    void ownMessage(const std::string& text) override { ownMessages.push_back(text); }
    void servedElsewhere(const std::string& text) override { servedText = text; }
    bool WriteNode_s(int record, bool allowRomProgramming, std::string& why) override
    {
        if (beforeWrite)
            beforeWrite();
        return OwnerServerHost::WriteNode_s(record, allowRomProgramming, why);
    }
    void ClearNodeList() override { generator.ClearNodeList(); }
    void addNode(const std::string& id) override { generator.addNode(id); }
    void AddNodes() override { generator.AddNodes(); }
    void ReadNodes() override { generator.ReadNodes(); }
    std::vector<std::string> nodeListIds() override { return generator.ID_list; }
    void setAllowROMprg(bool allow) override { generator.allowROMprg = allow; }
    bool DO_PrgDevice(const std::string& id) override { return generator.DO_PrgDevice(id); }

    shell::JobsOf<shell::MainJob>& main;
    editor::NodeListModel generator;
    bool mainVisible = true;
    bool amplifierLink = false;
    int ended = 0;
    bool timerOn = false;
    std::vector<std::string> ownMessages;
    std::string servedText;  // what the window shows of another program serving the folder
    std::function<void()> beforeWrite;  // runs inside the request, before a node write
    std::function<void(bool enabled, int intervalMs)> pollTimer;  // the poll timer's state changed
};

struct NoBeep final : shell::StandInNodeHost {
    void beep() override {}
};

inline std::string fixedNow() { return "NOW"; }

class ServerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing_support::ensureApplication(); }

    ServerTest()
    {
        auto& ds = device::deviceState();
        ds.InterfaceType = device::InterfaceType::Adapter;
        ds.PortNum = 1;
        ds.PortType = 5;
        platform::useSimulatedNetwork(net, 5, 1);
        core::coreState().IniPath = dir / "settings.txt";
        testing_support::readShippedTemplates();
        core::ReadManufacturerList(testing_support::dataDir() / "ManufacturerList.xdl", core::listsState().Manufacturers);
        shell::jobQueue().StartJobQue();
        fs::create_directories(work);
        engine.nowText = &fixedNow;
    }
    ~ServerTest() override
    {
        // The node windows go while the factory and the hooks are still there.
        testing_support::releaseNodeWindows();
        factory.releaseShared();
    }

    void load(const std::string& description)
    {
        std::string error;
        ASSERT_TRUE(net->loadDescription(description, testing_support::dataDir(), error)) << error;
    }
    // Settings of a serving window, then its load.
    void startServer(const std::string& pollTime = "0.1", int editorVisible = 1)
    {
        const auto& ini = core::coreState().IniPath;
        core::Inifile_CreateKeyWithValue(ini, "T-block workdir", work.string());
        core::Inifile_CreateKeyWithValue(ini, "T-block server enabled", 1);
        core::Inifile_CreateKeyWithValue(ini, "T-block server EditorVisible", editorVisible);
        core::Inifile_CreateKeyWithValue(ini, "T-block pooltime", pollTime);
        engine.Form_Load();
    }
    // One poll tick and one queue tick, as the two timers would.
    void step()
    {
        engine.ServerTimer_Timer();
        shell::jobQueue().tick();
        shell::collectDeferred();
    }
    // Sends lines after the version line and waits for the answer.
    bool request(const std::vector<std::string>& lines)
    {
        return send(testing_support::RequestClient::requestText(lines));
    }
    bool send(const std::string& bytes)
    {
        client.send(bytes);
        return client.waitForAnswer(std::chrono::seconds(20), [this] { step(); });
    }
    // Log lines (CR LF split) from line `from` on.
    std::vector<std::string> logLines(std::size_t from = 0) const
    {
        auto all = testing_support::crlfLines(engine.status);
        return {all.begin() + static_cast<std::ptrdiff_t>(std::min(from, all.size())), all.end()};
    }
    std::shared_ptr<platform::sim::SimNode> node(const std::string& id)
    {
        for (const auto& n : net->nodes())
            if (n->rom().nodeId() == id)
                return n;
        return nullptr;
    }

    testing_support::FreshState<editor::resetEditorLayer> fresh;
    testing_support::TempDir dir;
    fs::path work = dir / "work";
    platform::VirtualClock clock;
    platform::ScopedClock scopedClock{clock};
    platform::ScriptedMessageBox box;
    platform::ScopedMessageBox scopedBox{box};
    core::MemoryTrace trace;
    core::ScopedTrace scopedTrace{trace, false};
    std::shared_ptr<platform::sim::SimNetwork> net = std::make_shared<platform::sim::SimNetwork>();
    shell::MinimalNodeWindowFactory others;
    editor::EditorNodeWindowFactory factory{others};
    app::KeptWindowHook factoryKept{factory};
    MainStub mainStub;
    Host host{mainStub, factory};
    server::RequestEngine engine{host, host};
    platform::ScopedHook<core::MessageSuppressor*> suppressorHook{&core::setMessageSuppressor, &engine};
    testing_support::RequestNeighbours neighbours{engine};
    NoBeep nobeep;
    // The nodes' TEDS have no windows: the server reaches each through its owner.
    testing_support::HeadlessTedsFactory headless{factory};
    app::NodeWiring wiring{{.windows = &headless, .host = &nobeep, .collect = [](int) {}, .scanStep = shell::scanOneStep}};
    app::EditorWiring editorWiring{{.neighbours = &neighbours}};
    testing_support::RequestClient client{work};
};

} // namespace server_test
