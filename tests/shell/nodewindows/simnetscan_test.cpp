// The node scan with its real windows and drivers against the simulated network,
// through the TMEX layer, on virtual time.

#include "app/nodewiring.h"
#include "device/drivers/driverstate.h"
#include "core/base/corestate.h"
#include "tests/support/nodewindowrelease.h"
#include "tests/support/qtapp.h"
#include "core/base/message.h"
#include "core/base/textfile.h"
#include "core/base/trace.h"
#include "core/lists/listsstate.h"
#include "core/tdl/tdlstate.h"
#include "core/tdl/templateparser.h"
#include "core/teds/tedsbuf.h"
#include "device/base/devicestate.h"
#include "device/memimage/tedspacking.h"
#include "device/onewire/onewirestate.h"
#include "platform/base/clock.h"
#include "platform/base/messagebox.h"
#include "sim/onewire/simbackend.h"
#include "sim/onewire/simnode.h"
#include "shell/jobs/jobqueue.h"
#include "shell/nodes/doscan.h"
#include "shell/nodes/nodehost.h"
#include "shell/nodes/nodelist.h"
#include "shell/nodetree/nodetreeview.h"
#include "shell/nodes/windowgraveyard.h"
#include "shell/nodewindows/notsupportedf.h"
#include "shell/nodewindows/temperaturef.h"
#include "shell/state/shelllayer.h"
#include "tests/kit/minimalnodewindowfactory.h"
#include "tests/support/freshstate.h"
#include "shell/nodes/nodehost.h"
#include "tests/support/simadapter.h"
#include "tests/support/testsupport.h"
#include "tests/support/virtualservices.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

using platform::sim::RomCode;

// Counts beeps and answers the DS9097U driver check from a field, so a test can count the scan's
// beeps and turn on the adapter-id path.
class Host final : public shell::StandInNodeHost {
public:
    bool ds9097uDriverChecked() override { return ds9097u; }
    void beep() override { ++beeps; }
    bool ds9097u = false;
    int beeps = 0;
};

// The shipped templates are not needed: two small ones recognise a basic TEDS of
// manufacturer 43 in either layout.
void testTemplates()
{
    // Clearing first drops whatever templates an earlier test left, so only the two built below
    // can match.
    core::resetTdlState();
    auto& lib = core::tdlState();
    // Three slots are allocated, but TemplateLast below marks only indices 0 and 1 as in use.
    lib.Templates.resize(3);
    for (int i = 0; i < 2; ++i) {
        auto& t = lib.Templates[i];
        t.name = i == 0 ? "Test bridge" : "Test bridge P1451";
        // The two templates differ only in name and UTIDT; the scan test expects the first on the
        // 4-kbit node and the second on the application node.
        t.UTIDT = i == 0 ? 2 : 0;
        t.lengthBits = 64;
        t.fieldLast = 0;
        t.fields[0].title = "Manufacturer ID";
        t.fields[0].bitCount = 14;
        t.selectorLast = 0;
        // The single selector uses the same 14-bit width as the Manufacturer ID field, with the
        // value 43.
        t.selectors[0] = {0, 14, 43};
    }
    // Both counters hold the last index, not a count: 1 means templates 0 and 1.
    lib.TemplateLast = 1;
    lib.TemplateParseLast = 1;
}

// "memory" statements of a description text holding these TEDS bytes.
std::string memoryStatements(int family, const std::vector<std::uint8_t>& teds)
{
    // The buffer is sized to the family's usable bytes and filled with 0xFF, so any byte not given
    // below stays 0xFF.
    core::TedsBuf tb;
    tb.Family = family;
    device::Set_Usable_Bytes(tb);
    tb.dimension(tb.Size, 0xFF);
    // Bytes is indexed from 1 here, and the copy stops at tb.Size, so a list longer than the
    // family's memory is cut off.
    for (std::size_t i = 0; i < teds.size() && static_cast<int>(i) < tb.Size; ++i)
        tb.Bytes[i + 1] = teds[i];
    // The bit form is derived from the bytes just written, before the memory image is built from
    // the buffer.
    core::BytesToBits(tb);
    device::MemImage mi;
    device::Build_MemImage(tb, mi);
    std::string out;
    // One statement per 32 bytes: a 128-byte image gives statements at 000, 020, 040 and 060, and
    // only a size that is not a multiple of 32 leaves a shorter last line.
    for (int a = 0; a < mi.byteCount(); a += 32) {
        char head[16];
        std::snprintf(head, sizeof head, "memory %03X", a);
        out += head;
        for (int i = a; i < a + 32 && i < mi.byteCount(); ++i)
            out += " " + core::ByteToHex2(mi.Data[static_cast<std::size_t>(i + 1)]);
        out += "\n";
    }
    return out;
}

// Writes the ROM in the description's node form: family, a colon, then bytes 6 down to 1, leaving
// bytes 0 and 7 out of the digits, so kSwitch's ROM comes out as "12:0000003B7A01".
std::string romText(const RomCode& rom)
{
    std::string s = core::ByteToHex2(rom.family()) + ":";
    for (int i = 6; i >= 1; --i)
        s += core::ByteToHex2(rom.bytes[static_cast<std::size_t>(i)]);
    return s;
}

// Runs the real scan, node windows and tree view against a simulated network that is plugged in as
// the adapter.
class SimNetScan : public ::testing::Test, protected testing_support::VirtualServices {
protected:
    static void SetUpTestSuite()
    {
        // Widgets need a QApplication, and it is created once for the whole suite.
        testing_support::ensureApplication();
    }
    SimNetScan() : VirtualServices(false)
    {
        net->setTranscriptLimit(2000);
        // The adapter comes first, then the templates the scan will match, then the job queue, and
        // the view is attached last so the nodes the scan adds reach the widget.
        testing_support::plugSimulatedAdapter(net);
        testTemplates();
        shell::jobQueue().StartJobQue();
        view.attach(&widget);
    }
    ~SimNetScan() override
    {
        // The node windows go while the hooks are still there.
        testing_support::releaseNodeWindows();
    }

    // A description that fails to load ends only this helper, not the calling test, and the
    // loader's error text is printed with the failure.
    void load(const std::string& description)
    {
        std::string error;
        ASSERT_TRUE(net->loadDescription(description, testing_support::dataDir(), error)) << error;
    }
    // One node of each family, the memories holding a basic TEDS only.
    void loadDemo()
    {
        const auto text = testing_support::readAll(testing_support::fixturesDir() / "shell" / "basic-network.txt");
        load(text);
    }

    shell::NodeTree& tree() { return shell::nodesState().tree; }
    std::vector<shell::TrRecord>& list() { return shell::nodesState().TrList; }
    // NodeInList reports through its out-parameters; the handle is discarded and only the found
    // flag is returned.
    bool listed(const std::string& id)
    {
        shell::NodeTree::Handle h;
        bool found = false;
        shell::NodeInList(id, h, found);
        return found;
    }
    // A node's tree entry is keyed "id" followed by its node id, and its children are the record
    // entries that recordTexts reads.
    shell::NodeTree::Handle idNode(const std::string& id) { return tree().findKey("id" + id); }
    std::string text(shell::NodeTree::Handle h) { return tree().node(h).text; }
    std::vector<std::string> recordTexts(const std::string& id)
    {
        std::vector<std::string> out;
        for (auto c : tree().children(idNode(id)))
            out.push_back(text(c));
        return out;
    }
    // The name the list gives the transducer holding this node, such as "New node" for the
    // thermometer in the first test.
    std::string top(const std::string& id) { return shell::GetTRName(id); }

    // Declared first, so it is built before every other member and destroyed after them; the
    // wiring, declared last, goes first.
    testing_support::FreshState<shell::resetShellLayer> fresh;
    std::shared_ptr<platform::sim::SimNetwork> net = std::make_shared<platform::sim::SimNetwork>();
    Host host;
    QTreeWidget widget;
    shell::NodeTreeView view;
    shell::MinimalNodeWindowFactory windows;
    // isScanning always answers true and collect does nothing, while each scan step is the real
    // scanOneStep.
    app::NodeWiring wiring{{.windows = &windows,
                            .host = &host,
                            .collect = [](int) {},
                            .isScanning = [] { return true; },
                            .scanStep = shell::scanOneStep}};
};

const char* kThermo = "D50000080C1A2210";
const char* kSwitch = "BA0000003B7A0112";
const char* kApp = "48000001A2B3C414";
const char* k4k = "A900000091E4D223";
const char* k1k = "6B0000005C6D7E2D";
const char* kSerial = "2B0000000A0B0C01";
const char* kBridge1k = "190000005CA6572D";  // the shipped demo's rewritable bridge sensor

TEST_F(SimNetScan, EveryFamilyAppearsWithItsTexts)
{
    // One tick runs the whole scan over the demo network.
    loadDemo();
    shell::jobQueue().tick();

    EXPECT_EQ(list().size(), 7u);
    EXPECT_EQ(host.beeps, 6);
    EXPECT_EQ(recordTexts(kThermo), (std::vector<std::string>{"Thermometer"}));
    EXPECT_EQ(text(idNode(kThermo)), std::string("Thermometer (") + kThermo + ")");
    EXPECT_EQ(recordTexts(kSwitch), (std::vector<std::string>{"TEDS", "Switch"}));
    EXPECT_EQ(text(idNode(kSwitch)), std::string("Switch & PROM (") + kSwitch + ")");
    EXPECT_EQ(recordTexts(kApp), (std::vector<std::string>{"TEDS"}));
    EXPECT_EQ(text(idNode(kApp)), std::string("PROM & E2-PROM Memory (") + kApp + ")");
    EXPECT_EQ(recordTexts(k4k), (std::vector<std::string>{"TEDS"}));
    EXPECT_EQ(recordTexts(k1k), (std::vector<std::string>{"TEDS"}));
    EXPECT_EQ(text(idNode(k1k)), std::string("E2-PROM Memory (") + k1k + ")");
    // The serial node gets one record entry, and its text is empty.
    EXPECT_EQ(recordTexts(kSerial), (std::vector<std::string>{""}));
    EXPECT_EQ(top(k4k), "Test bridge");
    EXPECT_EQ(top(kApp), "Test bridge P1451");
    EXPECT_EQ(top(kThermo), "New node");
    EXPECT_EQ(top(kSerial), "New node");
    EXPECT_EQ(widget.topLevelItemCount(), 6);
    EXPECT_TRUE(box.shown.empty());

    // Another tick finds nothing new.
    shell::jobQueue().tick();
    EXPECT_EQ(list().size(), 7u);
    EXPECT_EQ(host.beeps, 6);
}

TEST_F(SimNetScan, TheShippedDemoNetworkWithTheShippedTemplates)
{
    // The small test templates are cleared, and the field tags are loaded from the data directory
    // before the shipped template file is parsed.
    core::resetTdlState();
    core::coreState().ProgramFolder = testing_support::dataDir();
    core::listsState().FieldTagList = std::make_unique<core::Fieldtags>(testing_support::dataDir());
    try {
        core::ParseTemplateFile("IEEE_Templates.tdl");
    } catch (const core::ProgramEnd&) {
        FAIL() << (box.shown.empty() ? std::string("ended") : box.shown.back().prompt);
    }
    ASSERT_GT(core::TemplatesLoaded(), 0);
    load(testing_support::readAll(testing_support::dataDir() / "demo-network.txt"));
    shell::jobQueue().tick();

    EXPECT_EQ(top(kSwitch), "IEEE 1451.4 Bridge sensor, acceleration m/s\xB2, Single range");
    EXPECT_EQ(recordTexts(kSwitch), (std::vector<std::string>{"TEDS", "Switch"}));
    // The same bridge sensor TEDS on a 1-kbit EEPROM: a transducer of its own.
    EXPECT_EQ(top(kBridge1k), "IEEE 1451.4 Bridge sensor, acceleration m/s\xB2, Single range");
    EXPECT_EQ(recordTexts(kBridge1k), (std::vector<std::string>{"TEDS"}));
    EXPECT_EQ(recordTexts(kApp), (std::vector<std::string>{"memory not assigned"}));
    // The 1-kbit node lists the accelerometer TEDS and the thermometer: one transducer.
    EXPECT_EQ(recordTexts(k1k), (std::vector<std::string>{"Nodelist"}));
    EXPECT_EQ(recordTexts(k4k), (std::vector<std::string>{"TEDS"}));
    EXPECT_EQ(top(k4k), "IEEE 1451.4 Accelerometer");
    EXPECT_EQ(top(k1k), "IEEE 1451.4 Accelerometer");
    EXPECT_EQ(top(kThermo), "IEEE 1451.4 Accelerometer");
    // Sharing one transducer, the 4-kbit node, the 1-kbit node and the thermometer all report the
    // accelerometer's name.
    EXPECT_EQ(widget.topLevelItemCount(), 5);
    EXPECT_TRUE(box.shown.empty());
    // The field tag list was replaced for this test, so the lists state is reset before the
    // fixture goes.
    core::resetListsState();
}

TEST_F(SimNetScan, AVisibleThermometerShowsItsReading)
{
    loadDemo();
    shell::jobQueue().tick();
    // The thermometer's window sits in its list record; Inititiate binds it to that record index,
    // and reqShow makes it visible so the next tick's jobs read the temperature.
    auto* w = static_cast<shell::TemperatureF*>(list()[shell::NodeIndexFromId(kThermo)].obj.get());
    w->Inititiate(shell::NodeIndexFromId(kThermo));
    w->reqShow();
    shell::jobQueue().tick();
    // 23.5 °C gives 23.5 × 9 / 5 + 32 = 74.3 °F, so both labels show the same reading.
    EXPECT_EQ(w->LblTemp_C->text(), QString::fromUtf8("23.5\u00b0C"));
    EXPECT_EQ(w->LblTemp_F->text(), QString::fromUtf8("74.3\u00b0F"));
}

TEST_F(SimNetScan, ANodeUnpluggedAgesOutAndComesBack)
{
    loadDemo();
    shell::jobQueue().tick();
    const auto rom = *RomCode::fromNodeId(k1k);
    // QPointer turns null once the window is deleted, so it shows when the removed node's window
    // is really freed.
    QPointer<QWidget> window = dynamic_cast<QWidget*>(list()[shell::NodeIndexFromId(k1k)].obj.get());
    auto node = net->removeNode(rom);
    ASSERT_TRUE(node);
    const int beeps = host.beeps;
    // The node stays listed through two scans without it and is dropped on the third, with one
    // beep for the loss.
    shell::jobQueue().tick();
    shell::collectDeferred();
    EXPECT_TRUE(listed(k1k));
    shell::jobQueue().tick();
    EXPECT_TRUE(listed(k1k));
    shell::jobQueue().tick();
    EXPECT_FALSE(listed(k1k));
    EXPECT_EQ(host.beeps, beeps + 1);
    EXPECT_EQ(list().size(), 6u);
    // Dropping the record does not delete the window at once; the window lasts until
    // collectDeferred runs.
    EXPECT_TRUE(window);
    shell::collectDeferred();
    EXPECT_FALSE(window);

    // Put back, the node is listed again after a single tick, with a second beep and a new TEDS
    // record.
    net->addNode(node);
    shell::jobQueue().tick();
    EXPECT_TRUE(listed(k1k));
    EXPECT_EQ(recordTexts(k1k), (std::vector<std::string>{"TEDS"}));
    EXPECT_EQ(host.beeps, beeps + 2);
}

TEST_F(SimNetScan, ATransducerWithANodeListIsGroupedAndRegroups)
{
    const RomCode listRom = RomCode::make(0x2D, 0x51), bridge = RomCode::make(0x23, 0x52),
                  thermo = RomCode::make(0x10, 0x53);
    // The node list starts with these three bytes and then carries each member's eight ROM bytes
    // in turn, the bridge first and then the thermometer.
    std::vector<std::uint8_t> nodeList = {0x01, 0x00, 0x03};
    for (const RomCode* r : {&bridge, &thermo})
        nodeList.insert(nodeList.end(), r->bytes.begin(), r->bytes.end());
    // These are the same eight bytes that follow F2 in the switch test's memory, and the test
    // templates match them as "Test bridge".
    const std::vector<std::uint8_t> teds = {0x2B, 0x80, 0x2D, 0x21, 0x04, 0xA1, 0x86, 0x01};
    // The list node's memory holds the node list and the bridge's memory holds the TEDS; the
    // thermometer gets no memory statements.
    load("node " + romText(listRom) + "\n" + memoryStatements(0x2D, nodeList) + "node " + romText(bridge) + "\n" +
         memoryStatements(0x23, teds) + "node " + romText(thermo) + "\n");
    shell::jobQueue().tick();

    // All three nodes fold into one root named after the bridge's template, with the three nodes
    // as its children.
    ASSERT_EQ(tree().roots().size(), 1u);
    const auto group = tree().roots()[0];
    EXPECT_EQ(text(group), "Test bridge");
    EXPECT_EQ(tree().children(group).size(), 3u);
    EXPECT_EQ(recordTexts(listRom.nodeId()), (std::vector<std::string>{"Nodelist"}));
    EXPECT_EQ(widget.topLevelItemCount(), 1);
    EXPECT_EQ(widget.topLevelItem(0)->childCount(), 3);

    // One member gone: the whole group goes, the others come back on their own.
    auto node = net->removeNode(thermo);
    // Three ticks, as in the unplug test, let the thermometer age out.
    for (int i = 0; i < 3; ++i)
        shell::jobQueue().tick();
    EXPECT_FALSE(listed(thermo.nodeId()));
    EXPECT_EQ(tree().roots().size(), 2u);
    EXPECT_EQ(top(listRom.nodeId()), "New node");
    EXPECT_EQ(top(bridge.nodeId()), "Test bridge");

    // One tick with the thermometer back rebuilds the group.
    net->addNode(node);
    shell::jobQueue().tick();
    ASSERT_EQ(tree().roots().size(), 1u);
    EXPECT_EQ(text(tree().roots()[0]), "Test bridge");
}

TEST_F(SimNetScan, TheAdapterIdChipStaysCollapsed)
{
    // With the DS9097U check answering true, a family 09 node is taken as the adapter's own ID
    // chip.
    host.ds9097u = true;
    const RomCode chip = RomCode::make(0x09, 0x61);
    load("node " + romText(chip) + "\n");
    shell::jobQueue().tick();
    EXPECT_EQ(top(chip.nodeId()), "Dallas DS9097/U");
    EXPECT_EQ(recordTexts(chip.nodeId()), (std::vector<std::string>{"programming not supported"}));
    EXPECT_FALSE(widget.topLevelItem(0)->isExpanded());
    // The chip's node id is also kept in the core state.
    EXPECT_EQ(core::coreState().AdapterId9097U, chip.nodeId());
}

TEST_F(SimNetScan, WithJobIntakeStoppedNoDeviceIsTouched)
{
    loadDemo();
    // The transcript is cleared after loading, so any bus access from here on would show in it.
    net->clearTranscript();
    // TimeoutJobQue stops job intake, and then neither the tick nor a full scan pass may reach the
    // bus or list a node.
    shell::jobQueue().TimeoutJobQue();
    shell::jobQueue().tick();
    shell::scanUntilPassEnds();
    EXPECT_TRUE(net->transcript().empty());
    EXPECT_TRUE(list().empty());
}

} // namespace
