/*
 * A gtest fixture that builds the real main window offscreen on virtual time, with its settings
 * path in a temporary directory, recording fakes for the sound mixer and request server, and a
 * factory whose node windows do nothing. Members are built in declaration order, so the fresh
 * state, the temporary directory and every hook exist before the constructor body makes the
 * window. Tests call formLoad or chooseDemoAndActivate, then step the job queue themselves with
 * tick() and read its results from the tree or from doneJobs. The destructor tears down the window
 * and its hooks first, then the members go in reverse order.
 */
#pragma once
// The real main window, offscreen, on virtual time, with its settings in a temporary
// file, a recording mixer, a recording request server window and plain node windows.

#include "app/mainwindowhooks.h"
#include "app/nodewiring.h"
#include "core/base/corestate.h"
#include "platform/base/scopedhook.h"
#include "shell/state/shelllayer.h"
#include "tests/support/freshstate.h"
#include "tests/support/nodewindowrelease.h"
#include "tests/support/qtapp.h"
#include "core/base/message.h"
#include "core/base/settings.h"
#include "core/base/trace.h"
#include "device/base/devicestate.h"
#include "device/onewire/onewirestate.h"
#include "platform/base/clock.h"
#include "platform/base/messagebox.h"
#include "sim/onewire/simbackend.h"
#include "platform/onewire/tmex.h"
#include "sim/onewire/simnetwork.h"
#include "sim/onewire/simnode.h"
#include "sim/serial/memoryserialport.h"
#include "shell/iface/ifacestate.h"
#include "shell/iface/neighbourwindows.h"
#include "shell/jobs/jobqueue.h"
#include "shell/mainwindow/mainf.h"
#include "shell/mixer/soundmixer.h"
#include "shell/nodes/doscan.h"
#include "shell/nodes/nodelist.h"
#include "shell/nodes/nodewindowfactory.h"
#include "shell/nodes/windowgraveyard.h"
#include "tests/support/menuwindowsstub.h"
#include "tests/support/testsupport.h"
#include "tests/support/virtualservices.h"

#include <QAction>
#include <QApplication>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace mainf_test {

// Each call is logged as text, with the bool written as 0 or 1, so "set 50 1" means volume 50 with
// the flag set; the getters leave their outputs as they were.
struct RecordingMixer final : shell::SoundMixerControl {
    std::vector<std::string> calls;
    void openMixerCtrl(int v, bool m) override { calls.push_back("open " + std::to_string(v) + " " + std::to_string(m)); }
    void closeMixerCtrl() override { calls.push_back("close"); }
    void setMixer(int v, bool m) override { calls.push_back("set " + std::to_string(v) + " " + std::to_string(m)); }
    void getMixer(int&, bool&) override {}
    void getAllMixerInfo() override {}
};

// Logs show and unload in the order they are called.
struct RecordingServer final : shell::RequestServerWindow {
    std::vector<std::string> calls;
    void show() override { calls.push_back("show"); }
    void unload() override { calls.push_back("unload"); }
};

// Its name is the kind it was built with, so a test can tell which factory method made it; it is
// never visible.
struct PlainNodeWindow final : shell::NodeWindow {
    std::string kind;
    explicit PlainNodeWindow(std::string k) : kind(std::move(k)) {}
    void Inititiate(int) override {}
    void reqShow() override {}
    bool Visible() const override { return false; }
    std::string name() const override { return kind; }
};

// Each New method names its window after itself; SharedTedsF has no shared window and gives
// nullptr.
struct PlainFactory final : shell::NodeWindowFactory {
    std::unique_ptr<shell::NodeWindow> NewTemperatureF() override { return std::make_unique<PlainNodeWindow>("TemperatureF"); }
    std::unique_ptr<shell::NodeWindow> NewSwitchF() override { return std::make_unique<PlainNodeWindow>("SwitchF"); }
    std::unique_ptr<shell::NodeWindow> NewTedsF() override { return std::make_unique<PlainNodeWindow>("TedsF"); }
    std::unique_ptr<shell::NodeWindow> NewNotSupportedF() override { return std::make_unique<PlainNodeWindow>("NotSupportedF"); }
    shell::NodeWindow* SharedTedsF() override { return nullptr; }
};

// Reset: the reset of the highest layer the test links (FreshState).
template <void (*Reset)()>
class MainFTestOf : public ::testing::Test, protected testing_support::VirtualServices {
protected:
    // The QApplication must exist before any widget of the suite is made.
    static void SetUpTestSuite()
    {
        testing_support::ensureApplication();
    }

    MainFTestOf()
    {
        // Set before the window is built, so every settings read or write lands in the temporary
        // file.
        core::coreState().IniPath = dir / "QT8061_Inifile.txt";
        auto port = std::make_unique<platform::MemorySerialPort>();
        // A raw pointer kept before ownership moves into the window; it is valid only while main
        // lives.
        serial = port.get();
        main = std::make_unique<shell::MainF>(nullptr, std::move(port));
        mainHooks = std::make_unique<app::MainWindowHooks>(*main);
        // Exit codes are recorded instead of ending the test process.
        main->endProgram = [this](int code) { ended.push_back(code); };
        main->setMenuWindows(&menus);
    }
    ~MainFTestOf() override
    {
        // Both hook objects were built on *main, so they go before the window.
        queueHooks.reset();
        mainHooks.reset();
        main.reset();
        // The node windows go while the factory and the hooks are still there.
        testing_support::releaseNodeWindows();
    }

    // The main window's Form_Load, with the job queue's hooks the program registers then.
    void formLoad()
    {
        // Made just before Form_Load, so the queue's hooks are in place when the load runs.
        queueHooks = std::make_unique<app::MainWindowQueueHooks>(*main);
        main->Form_Load();
    }

    void setting(const std::string& key, const std::string& value)
    {
        // Writes straight into the ini file at IniPath.
        core::Inifile_CreateKeyWithValue(core::coreState().IniPath, key, value);
    }
    // The "done job" trace lines, as "target:number".
    std::vector<std::string> doneJobs() const
    {
        std::vector<std::string> out;
        // Example: "done job, object:Foo subno: 3 x" gives "Foo:3"; the number runs up to the next
        // space, or to the end of the line if there is none.
        const std::string head = "done job, object:";
        for (const auto& l : trace.lines)
            if (l.rfind(head, 0) == 0) {
                const auto sub = l.find(" subno: ");
                const auto end = l.find(' ', sub + 8);
                out.push_back(l.substr(head.size(), sub - head.size()) + ":" + l.substr(sub + 8, end - sub - 8));
            }
        return out;
    }
    // A simulated network serving every port.
    std::shared_ptr<platform::sim::SimNetwork> network()
    {
        // Made and installed on the first call only; later calls share the same network.
        if (!net_) {
            net_ = std::make_shared<platform::sim::SimNetwork>();
            platform::useSimulatedNetwork(net_);
        }
        return net_;
    }
    // Calls the timer's handler directly, so each call is one synchronous tick.
    void tick() { main->ProcessJobQue_Timer(); }
    // Loads and shows the window, then Setup > "ComPort" > "Com1", "microLAN driver" > the
    // demo adaptor, "Activate interface".
    void chooseDemoAndActivate()
    {
        formLoad();
        main->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(main.get()));
        // The port, then the driver, then activation, in the order a user would click them.
        main->mnuIF_p_Com[1]->trigger();
        main->mnuIF_p_Driver[shell::kDriverDemo]->trigger();
        main->MnuSetupIF[0]->trigger();
    }
    // Runs the window's timer until the tree shows the node of id with its one "TEDS" record;
    // that record's item, nullptr after 20 ticks.
    QTreeWidgetItem* tedsItem(const std::string& id)
    {
        // The tree is searched before each tick, so an item already shown costs no tick; there are
        // at most 20 ticks.
        for (int n = 0; n < 20; ++n) {
            for (QTreeWidgetItemIterator it(main->TRTreeView); *it; ++it)
                if ((*it)->text(0).contains(QString::fromStdString(id)) && (*it)->childCount() == 1 &&
                    (*it)->child(0)->text(0) == "TEDS")
                    return (*it)->child(0);
            tick();
        }
        return nullptr;
    }
    // A click on the tree's item, then one tick.
    void clickItem(QTreeWidgetItem* item)
    {
        QTreeWidget* tree = main->TRTreeView;
        // Scrolling first keeps the item's rectangle inside the viewport, so the click hits it.
        tree->scrollToItem(item);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
        tick();
    }
    int topLevelItems() const { return main->TRTreeView->topLevelItemCount(); }

    // Declared first, so the state is reset before any other member is built and it is destroyed
    // last.
    testing_support::FreshState<Reset> fresh;
    testing_support::TempDir dir;
    RecordingMixer mixer;
    // The recorder stays installed for as long as the fixture lives.
    platform::ScopedHook<shell::SoundMixerControl*> mixerHook{&shell::setSoundMixer, &mixer};
    RecordingServer server;
    platform::ScopedHook<shell::RequestServerWindow*> serverHook{&shell::setRequestServerWindow, &server};
    PlainFactory factory;
    // No driver nodes, and collect ignores its argument.
    app::NodeWiring wiring{{.windows = &factory, .driverNodes = nullptr, .collect = [](int) {}}};
    testing_support::MenuWindowsStub menus;
    platform::MemorySerialPort* serial = nullptr;
    std::unique_ptr<shell::MainF> main;
    std::unique_ptr<app::MainWindowHooks> mainHooks;
    std::unique_ptr<app::MainWindowQueueHooks> queueHooks;
    std::vector<int> ended;

private:
    // Only network() creates it.
    std::shared_ptr<platform::sim::SimNetwork> net_;
};

using MainFTest = MainFTestOf<shell::resetShellLayer>;

} // namespace mainf_test
