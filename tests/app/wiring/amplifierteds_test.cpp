// A channel click in the amplifier window as the program wires it, on virtual time: the
// simulated chain's channel networks scanned through the amplifier, the TEDS windows
// decoding with the shipped library, the sensitivity taken from the TEDS document and
// written into the simulated channel.

#include "app/keptwindowhook.h"
#include "app/amplifierwindowhost.h"
#include "app/documentfields.h"

#include "amplifier/model/amplifierrecord.h"
#include "amplifier/model/peloxmodel.h"
#include "amplifier/peloxf/peloxf.h"
#include "app/nodewiring.h"
#include "platform/base/scopedhook.h"
#include "app/resetallstate.h"
#include "core/base/corestate.h"
#include "core/base/trace.h"
#include "core/codecs/sinumber.h"
#include "core/lists/listsstate.h"
#include "core/tdl/tdlstate.h"
#include "core/tdl/templateparser.h"
#include "device/amplink/peloxtransport.h"
#include "device/base/devicestate.h"
#include "device/drivers/driverstate.h"
#include "device/onewire/onewirestate.h"
#include "editor/tedswindow/editornodewindowfactory.h"
#include "editor/tedswindow/editorstate.h"
#include "editor/tedsnode/tedsnode.h"
#include "platform/base/clock.h"
#include "platform/base/messagebox.h"
#include "platform/qt/cp1252.h"
#include "shell/jobs/jobqueue.h"
#include "shell/nodes/doscan.h"
#include "shell/nodes/nodelist.h"
#include "shell/nodes/windowgraveyard.h"
#include "sim/amplifier/amplifierchain.h"
#include "sim/serial/memoryserialport.h"
#include "tests/app/wiring/freshprogram.h"
#include "tests/kit/memorytrace.h"
#include "tests/kit/minimalnodewindowfactory.h"
#include "tests/kit/scriptedmessagebox.h"
#include "tests/kit/virtualclock.h"
#include "tests/support/nodewindowrelease.h"
#include "tests/support/qtapp.h"
#include "tests/support/testsupport.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace {

using Lines = std::vector<std::string>;
namespace fs = std::filesystem;

// Each test starts from a freshly reset program with the shipped library loaded. The simulated
// chain is built from the fixture folder's chain.txt and reached through an in-memory serial port
// hooked in as the Pelox port. The amplifier window is shown, and its first queued jobs have run
// before the test body starts.
class AmplifierTeds : public ::testing::Test {
protected:
    // The Qt application must exist before any member widget or window is built, so it is ensured
    // once for the whole suite.
    static void SetUpTestSuite() { testing_support::ensureApplication(); }

    AmplifierTeds()
    {
        // The reset comes first: it would otherwise clear the job queue, port and hook state set
        // up below.
        wiringtest::freshProgramWithShippedLibrary();
        shell::jobQueue().StartJobQue();

        const fs::path dir = testing_support::fixturesDir() / "amplifier";
        platform::sim::AmplifierSimConfig c;
        std::string error;
        // A parse or load failure is recorded with its error text, and construction carries on
        // with whatever config was filled.
        EXPECT_TRUE(platform::sim::parseAmplifierSimConfig(testing_support::readAll(dir / "chain.txt"), dir, c, error))
            << error;
        chain = std::make_unique<platform::sim::AmplifierChain>(c);
        EXPECT_TRUE(chain->loadNetworks(error)) << error;
        // The port forwards host writes to the chain and must be open before it is hooked in, so
        // the first read through the amplifier link finds it usable.
        port.attach(chain.get());
        EXPECT_TRUE(port.setPortOpen(true));
        portHook.emplace(&device::setPeloxPort, &port);
        // With this interface type, device code routes node access through the amplifier link
        // rather than another interface.
        device::deviceState().InterfaceType = device::InterfaceType::AmplifierLink;

        // Showing the registered window creates and loads it, which queues the first chain read;
        // runJobs then drives that read to completion.
        amplifierHook.emplace(&shell::setAmplifierWindow, &host);
        shell::amplifierWindow().show();
        runJobs();
    }
    // Teardown order matters: the window is unloaded while its hook is still set, node windows are
    // released before the factory drops its shared windows, and the port hook is reset only after
    // that, before the final global reset.
    ~AmplifierTeds() override
    {
        shell::amplifierWindow().unload();
        amplifierHook.reset();
        // The node windows go while the factory and the hooks are still there.
        testing_support::releaseNodeWindows();
        factory.releaseShared();
        portHook.reset();
        app::resetAllState();
    }

    amplifier::PeloxF& window() { return *host.window(); }
    // Ticks until the queue reports no last job, or at most 50 ticks, so a job that keeps
    // requeuing cannot hang the test.
    void runJobs()
    {
        auto& q = shell::jobQueue();
        for (int n = 0; q.JobQueLast() >= 0 && n < 50; ++n)
            q.tick();
    }
    // Clicks the tree item whose text begins with prefix, then lets the jobs run.
    void clickChannel(const std::string& prefix)
    {
        // Remembers how many lines the chain had heard, so heard() returns only the traffic caused
        // by this click.
        heardBefore = chain->lines().size();
        QTreeWidget* tree = window().PeloxTreeView;
        // The iterator walks every item, children included, in tree order, and the first item
        // whose column-0 text starts with prefix gets the click.
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if ((*it)->text(0).startsWith(QString::fromStdString(prefix))) {
                emit tree->itemClicked(*it, 0);
                runJobs();
                return;
            }
        // FAIL only leaves this helper; the calling test keeps running, marked as failed.
        FAIL() << "no tree item " << prefix;
    }
    Lines heard() const { return Lines(chain->lines().begin() + static_cast<long>(heardBefore), chain->lines().end()); }
    std::string label(QLabel* l) const { return platform::toCp1252(l->text()); }

    // These services are declared first, so they are destroyed last and remain installed while
    // every later member is torn down.
    platform::VirtualClock clock;
    platform::ScopedClock scopedClock{clock};
    platform::ScriptedMessageBox box;
    platform::ScopedMessageBox scopedBox{box};
    core::MemoryTrace trace;
    core::ScopedTrace scopedTrace{trace, false};
    shell::MinimalNodeWindowFactory others;
    editor::EditorNodeWindowFactory factory{others};
    app::KeptWindowHook factoryKept{factory};
    app::NodeWiring wiring{{.windows = &factory, .collect = [](int) {}}};
    app::DocumentFields fields;
    app::AmplifierWindowHost host;
    // Members are destroyed in reverse order: the hooks go first, then the port, and only then the
    // chain the port points into.
    std::unique_ptr<platform::sim::AmplifierChain> chain;
    platform::MemorySerialPort port;
    // Optional, so the constructor can install the hooks after the port is open and the destructor
    // can drop them at a chosen point.
    std::optional<platform::ScopedHook<platform::SerialPort*>> portHook;
    std::optional<platform::ScopedHook<shell::AmplifierWindow*>> amplifierHook;
    std::size_t heardBefore = 0;
};

TEST_F(AmplifierTeds, PlugAndPlayClickWritesTheTedsSensitivityIntoTheChannel)
{
    window().mnuMode[0]->trigger();
    clickChannel("3: ");
    // A last record index of 0 means the click found exactly one record on channel 3.
    ASSERT_EQ(shell::TrLast(), 0);
    auto* teds = editor::TedsNode::ofRecord(0);
    ASSERT_NE(teds, nullptr);
    double sens = 0;
    std::string unit;
    ASSERT_TRUE(teds->doc.GetParam(sens, unit));

    // The sensitivity is formatted with an SI prefix; for example, 0.0102 in this format is shown
    // as "10.20m", as the end of this test checks.
    const std::string shown = core::FormatSiNumber(sens, "0.00p", false, 0);
    EXPECT_EQ(label(window().TSensitivity), shown + " " + unit);
    EXPECT_EQ(label(window().TedsTitle), amplifier::shortTedsTitle(teds->doc.Title));
    EXPECT_FALSE(label(window().TedsTitle).empty());
    const Lines h = heard();
    // A line starting with "I_C_3:T_S " (with the trailing space) is the write; the query form
    // ends in "?" instead.
    const auto write = std::find_if(h.begin(), h.end(), [](const std::string& l) { return l.rfind("I_C_3:T_S ", 0) == 0; });
    ASSERT_NE(write, h.end());
    // After the write, only the read-back query and the release of the link follow.
    EXPECT_EQ(Lines(write + 1, h.end()), (Lines{"I_C_3:T_S?", "MLAN OFF"}));
    // The value as displayed, with the mapped unit; the channel took it.
    const auto& ch = chain->amplifier(1).channel(3);
    EXPECT_EQ(*write, "I_C_3:T_S " + ch.sensitivity + ch.unit);
    // Compared numerically, because the channel stores a plain number while the label shows the
    // SI-prefixed form.
    EXPECT_DOUBLE_EQ(std::stod(ch.sensitivity), core::ParseSiNumber(shown));
    EXPECT_EQ(ch.unit, amplifier::peloxUnitOf(unit));
    EXPECT_EQ(platform::toCp1252(window().Sensitivity->text()), shown);
    EXPECT_TRUE(window().ShowTheTEDS->isEnabled());
    EXPECT_TRUE(box.shown.empty());

    // Edit TEDS shows the node's TEDS window.
    window().ShowTheTEDS->click();
    EXPECT_TRUE(shell::record(0)->obj->Visible());

    // The switch window's sensitivity reaches the channel through the registered window.
    heardBefore = chain->lines().size();
    shell::amplifierWindow().setTsens(0.0102, "V/PA");
    shell::amplifierWindow().TsensToPelox(false);
    runJobs();
    EXPECT_EQ(label(window().TSensitivity), "10.20m V/PA");
    // The value is written as a plain decimal with the unit attached directly.
    EXPECT_EQ(heard(), (Lines{"I_C_3:T_S 0.0102V/PA", "I_C_3:T_S?", "MLAN OFF"}));
}

TEST_F(AmplifierTeds, SingleNodeChannelInManualModeAndAnEmptyChannel)
{
    ASSERT_EQ(window().PeloxTreeView->topLevelItemCount(), 2);
    clickChannel("1: Microphone");
    // No addressing after this click, as on the chain's first amplifier.
    EXPECT_FALSE(device::deviceState().AmpAddressing);  // firmware 1.2.16
    ASSERT_EQ(shell::TrLast(), 1);                      // the memory and the switch of a 12h node
    auto* teds = editor::TedsNode::ofRecord(0);
    ASSERT_NE(teds, nullptr);
    EXPECT_EQ(label(window().TedsTitle), amplifier::shortTedsTitle(teds->doc.Title));
    // A bridge TEDS states no sensitivity: there is nothing to write.
    double sens = 0;
    std::string unit;
    EXPECT_FALSE(teds->doc.GetParam(sens, unit));
    // Without a stated sensitivity the label reads "unknown" and the write button stays disabled.
    EXPECT_EQ(label(window().TSensitivity), "unknown");
    EXPECT_TRUE(window().ShowTheTEDS->isEnabled());
    EXPECT_FALSE(window().Tsens2Pelox->isEnabled());
    // Manual mode: shown; only the master is released.
    Lines h = heard();
    EXPECT_EQ(h.back(), "MLAN OFF");
    for (const auto& l : h)
        EXPECT_EQ(l.find(":T_S"), std::string::npos) << l;

    // After the mode change, the second tree entry's channel 1 carries no node, so no record
    // results and no sensitivity traffic appears.
    window().mnuMode[0]->trigger();
    clickChannel("1: Coravex");
    EXPECT_EQ(shell::TrLast(), -1);
    EXPECT_EQ(label(window().TSensitivity), "unknown");
    EXPECT_FALSE(window().ShowTheTEDS->isEnabled());
    h = heard();
    // With no node found, the traffic does not end with the link release.
    EXPECT_NE(h.back(), "MLAN OFF");
    for (const auto& l : h)
        EXPECT_EQ(l.find(":T_S"), std::string::npos) << l;
}

} // namespace

namespace {

// The shipped demo chain file is parsed with its own folder as the base for the network files it
// names.
TEST(ShippedDemoChain, CarriesTransducerNetworksOnTwoChannels)
{
    const fs::path file = testing_support::dataDir() / "demo-amplifier-chain.txt";
    platform::sim::AmplifierSimConfig c;
    std::string error;
    ASSERT_TRUE(platform::sim::parseAmplifierSimConfig(testing_support::readAll(file), file.parent_path(), c, error))
        << error;
    platform::sim::AmplifierChain chain(c);
    ASSERT_TRUE(chain.loadNetworks(error)) << error;
    EXPECT_EQ(chain.amplifier(1).channel(1).network().nodes().size(), 1u);
    EXPECT_EQ(chain.amplifier(1).channel(2).network().nodes().size(), 1u);
    EXPECT_TRUE(chain.amplifier(1).channel(3).network().nodes().empty());
}

} // namespace
