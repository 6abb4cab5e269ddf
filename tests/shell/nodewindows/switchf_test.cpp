// The dual-switch window: its jobs against a simulated DS2406 through the real driver,
// the Mode and Tools menus, and the position captions read from a switched-gain TEDS.

#include "app/nodewiring.h"
#include "core/base/corestate.h"
#include "core/base/trace.h"
#include "core/tdl/tdlstate.h"
#include "device/base/devicestate.h"
#include "device/onewire/onewirestate.h"
#include "platform/base/clock.h"
#include "platform/base/messagebox.h"
#include "platform/base/scopedhook.h"
#include "shell/state/shelllayer.h"
#include "sim/onewire/simbackend.h"
#include "platform/onewire/tmex.h"
#include "sim/onewire/simdualswitch.h"
#include "sim/onewire/simnetwork.h"
#include "shell/iface/neighbourwindows.h"
#include "shell/jobs/jobqueue.h"
#include "shell/nodes/nodelist.h"
#include "shell/nodes/windowgraveyard.h"
#include "tests/kit/minimalnodewindowfactory.h"
#include "shell/nodewindows/switchf.h"
#include "shell/nodemodels/switchgains.h"
#include "shell/nodes/tedsfields.h"
#include "tests/support/freshstate.h"
#include "tests/support/nodewindowrelease.h"
#include "tests/support/qtapp.h"
#include "tests/support/simadapter.h"
#include "tests/support/testsupport.h"
#include "tests/support/virtualservices.h"
#include "tests/support/widgetfit.h"

#include <QAction>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <map>

namespace {

using platform::sim::RomCode;

// The switch's node id; in description form its ROM is written "12:0000003B7A01".
const char* kSwitch = "BA0000003B7A0112";

// Returns n copies of " FF", each with its leading space, so ffs(2) is " FF FF"; 9 given bytes +
// ffs(23), or one byte + ffs(31), pads a memory statement to 32 bytes.
std::string ffs(int n)
{
    std::string s;
    for (int i = 0; i < n; ++i)
        s += " FF";
    return s;
}

// A field value as the TEDS document would decode it.
struct FieldValue {
    double value = 0;
    std::string text;
};

// GetTEDSField over one template of the library, with fixed decoded values.
class FakeTedsFields final : public shell::TedsFields {
public:
    // Index of the template whose fields are searched.
    int t = 0;
    // Values are looked up by exact title, while the search below matches part of a title and
    // ignores case.
    std::map<std::string, FieldValue> values;  // by field title
    int templateIndex() override { return t; }
    // Searches from f onward for the first field whose title contains part, ignoring case, and
    // leaves f on the match so a caller can step past it and search again; with titles "Low Gain"
    // then "High Gain", part "gain" from f = 0 stops on the first. With no match f ends at
    // fieldLast + 1.
    bool GetTEDSField(const std::string& part, double& value, std::string& text, int& f) override
    {
        const auto& tr = core::tdlState().Templates[static_cast<std::size_t>(t)];
        // Each byte is lower-cased through unsigned char, because tolower on a negative char is
        // undefined.
        auto lower = [](std::string s) {
            for (auto& c : s)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            return s;
        };
        for (; f <= tr.fieldLast; ++f) {
            const std::string& title = tr.fields[static_cast<std::size_t>(f)].title;
            if (lower(title).find(lower(part)) == std::string::npos)
                continue;
            const auto it = values.find(title);
            // A title found with no stored value leaves value and text as the caller passed them,
            // yet still counts as a match.
            if (it != values.end()) {
                value = it->second.value;
                text = it->second.text;
            }
            return true;
        }
        return false;
    }
};

struct Field {
    std::string title;
    std::string unit;
    // Each field's format defaults to "0.00p", and the test lists here use only this default.
    std::string format = "0.00p";
};

// Template 0 of the library: the given fields, in order.
void templateWith(const std::string& name, const std::vector<Field>& fields)
{
    // Clears the library, then fills template 0 with the fields; fieldLast is the last field
    // index, so an empty list gives -1.
    core::resetTdlState();
    auto& lib = core::tdlState();
    // Two slots are made, though a TemplateLast of 0 marks only the first as in use.
    lib.Templates.resize(2);
    auto& t = lib.Templates[0];
    t.name = name;
    t.fieldLast = static_cast<int>(fields.size()) - 1;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        t.fields[i].title = fields[i].title;
        t.fields[i].unit = fields[i].unit;
        t.fields[i].format = fields[i].format;
    }
    lib.TemplateLast = 0;
    lib.TemplateParseLast = 0;
}

// Records the amplifier calls as text so a test can compare them in order; showing, unloading and
// waking do nothing.
struct RecordingAmplifier final : shell::AmplifierWindow {
    std::vector<std::string> calls;
    // std::to_string prints six decimals, so 25 is recorded as "25.000000".
    void setTsens(double v, const std::string& unit) override { calls.push_back("setTsens " + std::to_string(v) + " " + unit); }
    void TsensToPelox(bool force) override { calls.push_back(force ? "TsensToPelox force" : "TsensToPelox"); }
    void show() override {}
    void unload() override {}
    void Wakeup_Pelox() override {}
};

class SwitchWindow : public ::testing::Test, protected testing_support::VirtualServices {
protected:
    static void SetUpTestSuite() { testing_support::ensureApplication(); }
    // One dual switch goes on the simulated network, which is plugged in as the adapter; sim
    // points at that node for the flip-flop and input checks, and is null if the node found is not
    // a dual switch.
    SwitchWindow() : VirtualServices(true)
    {
        testing_support::plugSimulatedAdapter(net);
        std::string error;
        EXPECT_TRUE(net->loadDescription("node 12:0000003B7A01\ninputs 1 1\n", {}, error)) << error;
        sim = dynamic_cast<platform::sim::SimDualSwitch*>(net->findNode(*RomCode::fromNodeId(kSwitch)));
        shell::jobQueue().StartJobQue();
    }
    ~SwitchWindow() override
    {
        // The node windows go while the factory and the hooks are still there.
        testing_support::releaseNodeWindows();
    }

    // Adds the switch node; returns its switch window (record 1).
    shell::SwitchF& addSwitch()
    {
        // New_Transducer adds the node under the given name and family 0x12 and fills the handle;
        // record 0 is the node's TEDS window and record 1 its switch window.
        shell::NodeTree::Handle h = 0;
        shell::New_Transducer("New node", kSwitch, 0x12, h);
        auto& list = shell::nodesState().TrList;
        // at() throws if the record is missing.
        return *dynamic_cast<shell::SwitchF*>(list.at(1).obj.get());
    }
    // The queued jobs as "target:number".
    std::vector<std::string> queued() const
    {
        std::vector<std::string> out;
        // Each queued job is shown as its target's name and job number, such as "SwitchF:1".
        for (const auto& e : shell::jobQueue().JobQue())
            out.push_back(e.objName + ":" + std::to_string(e.subno));
        return out;
    }
    void runJobs()
    {
        // JobQueLast is the last queue index and drops below zero once the queue is empty, so jobs
        // that queue others are run too before this returns.
        while (shell::jobQueue().JobQueLast() >= 0)
            shell::jobQueue().tick();
    }

    testing_support::FreshState<shell::resetShellLayer> fresh;
    std::shared_ptr<platform::sim::SimNetwork> net = std::make_shared<platform::sim::SimNetwork>();
    platform::sim::SimDualSwitch* sim = nullptr;
    RecordingAmplifier amplifier;
    // Installs the recording amplifier through setAmplifierWindow for the fixture's life.
    platform::ScopedHook<shell::AmplifierWindow*> amplifierHook{&shell::setAmplifierWindow, &amplifier};
    shell::MinimalNodeWindowFactory windows;
    // There is no driver node list, and collect does nothing.
    app::NodeWiring wiring{{.windows = &windows, .driverNodes = nullptr, .collect = [](int) {}}};
};

TEST_F(SwitchWindow, ButtonsWriteTheOutputsThroughTheQueue)
{
    auto& w = addSwitch();
    auto& m = w.model();
    EXPECT_EQ(w.windowTitle(), "Tedsmith - Switch");
    EXPECT_EQ(m.NodeID, kSwitch);
    // Creating the window queues job 4 alone, the TEDS lookup the next comment refers to.
    EXPECT_EQ(queued(), (std::vector<std::string>{"SwitchF:4"}));
    runJobs();
    // No TEDS window: the first TEDS lookup changes nothing.
    EXPECT_TRUE(m.ModeSelectorVisible);
    EXPECT_EQ(m.SW_select, shell::designPositionCaptions());

    // A click changes the position as well: two writes, no device access yet.
    w.SW_A->click();
    EXPECT_EQ(m.SW_A, "0");
    EXPECT_EQ(m.SW_B, "1");
    // The position is A + 2 × B over the output levels, so A = "0" and B = "1" give 2, as the
    // caption order from "SwA=0 SwB=0" to "SwA=1 SwB=1" shows.
    EXPECT_EQ(m.position, 2);
    EXPECT_TRUE(w.SW_select[2]->isChecked());
    // There is one write per output, both as job 1, queued without touching the bus, so the
    // flip-flop still reads true.
    EXPECT_EQ(queued(), (std::vector<std::string>{"SwitchF:1", "SwitchF:1"}));
    EXPECT_TRUE(sim->flipFlopA());
    runJobs();
    EXPECT_FALSE(sim->flipFlopA());  // output 0: transistor on
    EXPECT_TRUE(sim->flipFlopB());

    // Selecting position 1 writes A = 1, B = 0.
    w.SW_select[1]->click();
    runJobs();
    EXPECT_EQ(m.SW_A, "1");
    EXPECT_EQ(m.SW_B, "0");
    EXPECT_TRUE(sim->flipFlopA());
    EXPECT_FALSE(sim->flipFlopB());
    EXPECT_TRUE(box.shown.empty());
}

TEST_F(SwitchWindow, ReadShowsTheSensedLevelsAndAFailedReadChangesNothing)
{
    auto& w = addSwitch();
    auto& m = w.model();
    runJobs();
    // Position 3 drives both outputs high, so the sensed levels follow the outside inputs.
    m.SW_select_Click(3);
    runJobs();
    // The outside world pulls B low: the read shows it and writes it as the new output.
    sim->setInputLevels(true, false);
    // The read job is inserted directly, not through the window's controls.
    shell::jobQueue().Insert_In_JobQue(w, shell::SwitchModel::Job::Read, 0LL);
    shell::jobQueue().tick();
    EXPECT_EQ(m.SW_A, "1");
    EXPECT_EQ(m.SW_B, "0");
    // A = 1 and B = 0 give position 1, and the read's levels are written as the new outputs, so
    // flip-flop B goes false.
    EXPECT_EQ(m.position, 1);
    EXPECT_FALSE(sim->flipFlopB());

    // The node gone: the read fails, captions and position stay, nothing is written.
    auto node = net->removeNode(*RomCode::fromNodeId(kSwitch));
    // The trace lines are cleared so that only the failing read's lines are searched below.
    trace.lines.clear();
    shell::jobQueue().Insert_In_JobQue(w, shell::SwitchModel::Job::Read, 0LL);
    shell::jobQueue().tick();
    EXPECT_EQ(m.SW_A, "1");
    EXPECT_EQ(m.SW_B, "0");
    EXPECT_EQ(m.position, 1);
    // A failed read queues no write.
    EXPECT_TRUE(queued().empty());
    bool traced = false;
    for (const auto& l : trace.lines)
        traced = traced || l == std::string("Switch ") + kSwitch + ": reading PIO-A/B failed";
    EXPECT_TRUE(traced);
}

TEST_F(SwitchWindow, ReadFrameWaitsThenShowsTheLevels)
{
    auto& w = addSwitch();
    auto& m = w.model();
    runJobs();
    sim->setInputLevels(false, true);
    // The Read button only shows dashes and queues job 0; the levels appear once that job has run.
    w.cbRead->click();
    EXPECT_EQ(m.lbPIOA, "--------------");
    EXPECT_EQ(queued(), (std::vector<std::string>{"SwitchF:0"}));
    // The job waits at least 500 ms on the fixture's clock before it reads.
    const auto before = clock.elapsed();
    runJobs();
    EXPECT_GE(clock.elapsed() - before, std::chrono::milliseconds(500));
    EXPECT_EQ(m.lbPIOA, "PIO-A = 0");
    EXPECT_EQ(m.lbPIOB, "PIO-B = 1");
}

TEST_F(SwitchWindow, ModeMenuDrivesTheFramesAndTheOutputsThroughJobs)
{
    auto& w = addSwitch();
    auto& m = w.model();
    runJobs();
    // Position 0 drives both outputs low, so flip-flop A is false and the menu's change to high
    // shows below.
    m.SW_select_Click(0);
    runJobs();
    ASSERT_FALSE(sim->flipFlopA());

    // "Read PIOA/B": both outputs high, the read frame shown.
    w.mnuMode[2]->trigger();
    EXPECT_TRUE(m.FrameReadVisible);
    EXPECT_TRUE(m.ModeSelectorVisible);
    EXPECT_FALSE(sim->flipFlopA());  // nothing touched the bus inside the menu handler
    runJobs();
    EXPECT_TRUE(sim->flipFlopA());
    EXPECT_TRUE(sim->flipFlopB());
    // Unchecked: the captions' levels are written back.
    w.mnuMode[2]->trigger();
    EXPECT_FALSE(m.FrameReadVisible);
    runJobs();
    // Position 0 is still selected, so both outputs go back low.
    EXPECT_FALSE(sim->flipFlopA());
    EXPECT_FALSE(sim->flipFlopB());

    // "Bit switches" swaps the position view for the buttons.
    w.mnuMode[1]->trigger();
    EXPECT_TRUE(m.DIP_SwitchVisible);
    EXPECT_FALSE(m.ModeSelectorVisible);
    EXPECT_TRUE(w.DIP_Switch->isVisibleTo(&w));
    runJobs();

    // "Read after Write": every write is read back.
    w.mnuMode[0]->trigger();
    // Switching on read-after-write queues a read as job 0 and a write as job 1.
    EXPECT_EQ(queued(), (std::vector<std::string>{"SwitchF:0", "SwitchF:1"}));
    runJobs();
    sim->setInputLevels(true, true);
    // With both inputs high, position 2 still reads back as A = 0 and B = 1, the levels just
    // written.
    m.SW_select_Click(2);
    runJobs();
    EXPECT_EQ(m.SW_A, "0");
    EXPECT_EQ(m.SW_B, "1");
}

TEST_F(SwitchWindow, ActivatingTheWindowSelectsBothOutputsHigh)
{
    auto& m = addSwitch().model();
    runJobs();
    m.SW_select_Click(1);
    runJobs();
    ASSERT_FALSE(sim->flipFlopB());
    // Form_Activate selects position 3 at once and queues one write job; the outputs change only
    // when that job runs.
    m.Form_Activate();
    EXPECT_EQ(m.position, 3);
    EXPECT_EQ(queued(), (std::vector<std::string>{"SwitchF:1"}));
    runJobs();
    EXPECT_TRUE(sim->flipFlopA());
    EXPECT_TRUE(sim->flipFlopB());
}

TEST_F(SwitchWindow, StatusPowerUpAndUnknownJobs)
{
    auto& w = addSwitch();
    auto& m = w.model();
    runJobs();
    // Tools item 0 is Status, and its job shows one message that begins with the family.
    w.mnuTools[0]->trigger();
    runJobs();
    ASSERT_EQ(box.shown.size(), 1u);
    // An rfind from position 0 is a prefix test.
    EXPECT_EQ(box.shown[0].prompt.rfind("Status on family 12 is:", 0), 0u);

    // Program Powerup asks first; Cancel posts nothing.
    box.clear();
    // The queued answers are what the next message boxes return: Cancel here, and OK below.
    box.queue(platform::MsgCancel);
    w.mnuTools[1]->trigger();
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_EQ(box.shown[0].prompt, "Are you sure you will program the powerup state ?");
    EXPECT_EQ(box.shown[0].buttons, platform::MsgOkCancel);
    EXPECT_TRUE(queued().empty());
    box.clear();
    box.queue(platform::MsgOK);
    m.SW_select_Click(1);
    runJobs();
    // The pulse count is taken before programming, so the check below sees the power-up
    // programming reach the device.
    const int pulses = sim->programPulses();
    w.mnuTools[1]->trigger();
    // OK queues job 3, which programs the power-up state and then shows the status again as a
    // second message.
    EXPECT_EQ(queued(), (std::vector<std::string>{"SwitchF:3"}));
    runJobs();
    EXPECT_GT(sim->programPulses(), pulses);
    ASSERT_EQ(box.shown.size(), 2u);
    EXPECT_EQ(box.shown[1].prompt.rfind("Status on family 12 is:", 0), 0u);

    box.clear();
    // Job 5 has no case in the switch window and ends in a message naming the window.
    shell::jobQueue().Insert_In_JobQue(w, static_cast<shell::SwitchModel::Job>(5), 0LL);
    runJobs();
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_EQ(box.shown[0].prompt, "No such job in switchF");
}

TEST_F(SwitchWindow, OnlyTheGainPositionsHandTheirSensitivityToTheAmplifier)
{
    auto& m = addSwitch().model();
    // The queue is cleared before and after, so the writes these clicks queue never run.
    shell::jobQueue().reset();
    // The interface is set to the amplifier link for the hand-over checked here.
    device::deviceState().InterfaceType = device::InterfaceType::AmplifierLink;
    // The sensitivities go by position: positions 0 and 3 carry 0, position 1 carries 2.5 and
    // position 2 carries 25.
    m.PositionSensitivity = {0, 2.5, 25, 0};
    m.PositionUnit = "mV/V";
    m.SW_select_Click(0);
    m.SW_select_Click(3);
    EXPECT_TRUE(amplifier.calls.empty());
    m.SW_select_Click(2);
    // Position 2 hands over 25 in the position unit, then asks for the unforced transfer.
    EXPECT_EQ(amplifier.calls, (std::vector<std::string>{"setTsens 25.000000 mV/V", "TsensToPelox"}));
    shell::jobQueue().reset();
}

TEST_F(SwitchWindow, NoTedsWindowSwitchesToBitSwitchesAfterTheSecondTry)
{
    auto& w = addSwitch();
    auto& m = w.model();
    runJobs();
    // After the first lookup the bit switches are still off.
    EXPECT_FALSE(m.mnuMode[1]);
    // A second TEDS lookup, with still no TEDS window found, turns on the bit-switch mode and its
    // frame.
    shell::jobQueue().Insert_In_JobQue(w, shell::SwitchModel::Job::TedsInfo, 0LL);
    runJobs();
    EXPECT_TRUE(m.mnuMode[1]);
    EXPECT_TRUE(m.DIP_SwitchVisible);
}

TEST_F(SwitchWindow, CaptionsComeFromTheTedsOfTheNodesTedsWindow)
{
    // The memory holds a TEDS of manufacturer 43: its record node reads "TEDS".
    core::resetTdlState();
    std::string error;
    net->removeNode(*RomCode::fromNodeId(kSwitch));
    // The switch is reloaded with four 32-byte memory statements at 00, 20, 40 and 60, and the
    // first holds nine given bytes.
    ASSERT_TRUE(net->loadDescription("node 12:0000003B7A01\ninputs 1 1\n"
                                     "memory 00 F2 2B 80 2D 21 04 A1 86 01" + ffs(23) + "\n" + "memory 20 1F" + ffs(31) + "\n" + "memory 40 1F" + ffs(31) + "\n" + "memory 60 1F" + ffs(31) + "\n",
                                     {}, error))
        << error;
    // One template gets six fields and selects on the 14-bit manufacturer ID; the fake supplies
    // decoded values for five of them.
    templateWith("Test switched bridge", {{"Manufacturer ID", ""}, {"User data", ""}, {"Supports multiplexer", ""},
                                          {"Low Gain", "dB"}, {"High Gain", "dB"}, {"Sensitivity @ low gain", "V/V"}});
    auto& t = core::tdlState().Templates[0];
    t.UTIDT = 2;
    t.lengthBits = 64;
    t.fields[0].bitCount = 14;
    t.selectorLast = 0;
    t.selectors[0] = {0, 14, 43};
    FakeTedsFields fields;
    fields.values = {{"User data", {0, "rack 3"}}, {"Supports multiplexer", {0, "No"}}, {"Low Gain", {0, "0"}},
                     {"High Gain", {20, "20"}}, {"Sensitivity @ low gain", {0.002, "2m"}}};
    shell::NodeWindow* asked = nullptr;
    // The hook records which window asked for TEDS fields and answers with the fake.
    platform::ScopedHook<shell::TedsFieldLookup> lookup{&shell::setTedsFieldLookup, [&](shell::NodeWindow& w) {
                                                             asked = &w;
                                                             return &fields;
                                                         }};
    auto& w = addSwitch();
    auto& m = w.model();
    runJobs();
    // The lookup goes to record 0, the node's TEDS window, not to the switch window.
    EXPECT_EQ(asked, shell::nodesState().TrList.at(0).obj.get());
    // A "Supports multiplexer" of "No" leaves position 0 without Tri-state.
    EXPECT_EQ(m.SW_select[0], "SwA=0 SwB=0");
    // The 0 dB low gain keeps the 0.002 V/V sensitivity, shown as 2.00mV/V, and the 20 dB high
    // gain multiplies it by 10, giving 20.00mV/V.
    EXPECT_EQ(m.SW_select[1], "SwA=1 SwB=0,  Low Gain 2.00mV/V");
    EXPECT_EQ(m.SW_select[2], "SwA=0 SwB=1,  High Gain 20.00mV/V");
    // With no default-gain field, position 3 is captioned as High Gain.
    EXPECT_EQ(m.SW_select[3], "SwA=1 SwB=1,  High Gain (Default setting)");
    EXPECT_TRUE(m.UserDataVisible);
    EXPECT_EQ(m.UserData, "rack 3");
    // Because TEDS information was found, the bit-switch mode stays off.
    EXPECT_FALSE(m.mnuMode[1]);
    EXPECT_TRUE(w.ModeSelector->isVisibleTo(&w));
    EXPECT_EQ(w.SW_select[1]->text(), "SwA=1 SwB=0,  Low Gain 2.00mV/V");
}

// The window widens to its title, its position captions and its user data, measured
// with the window's fonts.
TEST_F(SwitchWindow, ShowsItsTitleCaptionsAndUserDataWhole)
{
    auto& w = addSwitch();
    runJobs();
    w.show();
    auto& m = w.model();
    m.ModeSelectorVisible = true;
    m.DIP_SwitchVisible = false;
    m.UserDataVisible = true;
    m.UserData = "rack 3";
    // Each text in turn the widest of the window.
    m.Info1 = "IEEE 1451.4 Bridge sensor, acceleration m/s\xB2, Single range, externally powered";
    // Each change is synced to the widgets and the layouts are settled before the check.
    w.sync();
    testing_support::settleLayouts();
    EXPECT_TRUE(testing_support::showsWhole(*w.Info1)) << w.Info1->width();
    m.UserData = "Rack 3, row 12, left of the door: the second bridge sensor of the test stand, calibrated";
    w.sync();
    testing_support::settleLayouts();
    EXPECT_TRUE(testing_support::showsWhole(*w.UserData)) << w.UserData->width();
    m.SW_select[1] = "SwA=1 SwB=0,  Low Gain 2.00mV/V at the sensitivity of the reference condition, calibrated";
    w.sync();
    testing_support::settleLayouts();
    for (auto* b : w.SW_select)
        EXPECT_TRUE(testing_support::showsWhole(*b)) << b->text().toStdString();
    w.hide();
}

// The window's height follows the frames shown: no empty space below the user data
// after the view changes from the bit switches to the positions and back.
TEST_F(SwitchWindow, HeightFollowsTheFramesShown)
{
    auto& w = addSwitch();
    runJobs();
    w.show();
    auto& m = w.model();
    m.UserDataVisible = true;
    // Counts the pixels between the user data's bottom row and the window's last row, which is
    // height - 1.
    const auto emptyBelow = [&w] { return w.height() - 1 - w.UserData->geometry().bottom(); };
    // A gap of less than one text line counts as no empty space.
    const int line = QFontMetrics(w.font()).height();
    std::vector<int> heights;
    // The view goes from bit switches to positions and back to bit switches, so the heights must
    // differ between views and match on return.
    for (const bool positions : {false, true, false}) {
        m.ModeSelectorVisible = positions;
        m.DIP_SwitchVisible = !positions;
        w.sync();
        testing_support::settleLayouts();
        EXPECT_LT(emptyBelow(), line) << (positions ? "positions" : "bit switches");
        heights.push_back(w.height());
    }
    EXPECT_NE(heights[0], heights[1]);
    EXPECT_EQ(heights[0], heights[2]);
    w.hide();
}

// readSwitchTedsInfo over a table of TEDS contents.
TEST(SwitchGains, PositionCaptionsFromTheGainFields)
{
    struct Case {
        const char* label;
        std::string templateName;
        std::vector<Field> fields;
        std::map<std::string, FieldValue> values;
        bool hasInfo;
        std::array<std::string, 4> captions;  // "" = caption kept
        double low, high;
        std::string unit;
    };
    // Gains in dB, with a default-gain field.
    const std::vector<Field> switched = {{"Supports multiplexer", ""}, {"Default gain", ""}, {"Low Gain", "dB"},
                                         {"High Gain", "dB"}, {"Sensitivity @ ref", "V/V"}};
    // Gains as plain ratios, with no default-gain field.
    const std::vector<Field> linear = {{"Supports multiplexer", ""}, {"Low Gain", "V/V"}, {"High Gain", "V/V"},
                                       {"Sensitivity @ ref", "V/C"}};
    // The worked sensitivities are 0.002 × 10^(20 / 20) = 0.02 for the dB case and 0.5 × 8 / 2 =
    // 2.0 for the linear case; the charge amplifier's 2e9 V/C is 2e-3 V/pC and its ratio of 10
    // gives 2e-2. A Default gain of 1 names Low Gain, and a multiplexer value of 1 adds Tri-state
    // to position 0.
    const std::vector<Case> cases = {
        {"dB gains scale the sensitivity by ten per 20 dB", "Bridge", switched,
         {{"Supports multiplexer", {1, ""}}, {"Default gain", {1, ""}}, {"Low Gain", {0, ""}}, {"High Gain", {20, ""}},
          {"Sensitivity @ ref", {0.002, ""}}},
         true,
         {"SwA=0 SwB=0,  Tri-state", "SwA=1 SwB=0,  Low Gain 2.00mV/V", "SwA=0 SwB=1,  High Gain 20.00mV/V",
          "SwA=1 SwB=1,  Low Gain (Default setting)"},
         0.002, 0.02, "V/V"},
        {"linear gains scale by their ratio", "Bridge", linear,
         {{"Supports multiplexer", {0, ""}}, {"Low Gain", {2, ""}}, {"High Gain", {8, ""}}, {"Sensitivity @ ref", {0.5, ""}}},
         true,
         {"SwA=0 SwB=0", "SwA=1 SwB=0,  Low Gain 500.00mV/C", "SwA=0 SwB=1,  High Gain 2.00V/C",
          "SwA=1 SwB=1,  High Gain (Default setting)"},
         0.5, 2.0, "V/C"},
        {"a charge amplifier shows V/pC", "Charge amplifier, switched", linear,
         {{"Supports multiplexer", {1, ""}}, {"Low Gain", {1, ""}}, {"High Gain", {10, ""}}, {"Sensitivity @ ref", {2e9, ""}}},
         true,
         {"SwA=0 SwB=0,  Tri-state", "SwA=1 SwB=0,  Low Gain 2.00mV/pC", "SwA=0 SwB=1,  High Gain 20.00mV/pC",
          "SwA=1 SwB=1,  (Default setting)"},
         2e-3, 2e-2, "V/pC"},
        {"a low gain of 0 shows the gains unscaled", "Bridge", linear,
         {{"Supports multiplexer", {0, ""}}, {"Low Gain", {0, ""}}, {"High Gain", {8, ""}}, {"Sensitivity @ ref", {0.5, ""}}},
         true,
         {"SwA=0 SwB=0", "SwA=1 SwB=0,  Low Gain 0.00V/V", "SwA=0 SwB=1,  High Gain 8.00V/V",
          "SwA=1 SwB=1,  High Gain (Default setting)"},
         0, 8, "V/V"},
        {"no multiplexer and no default gain: the bit switches", "Bridge", {{"Low Gain", "V/V"}, {"High Gain", "V/V"}},
         {{"Low Gain", {1, ""}}, {"High Gain", {2, ""}}}, false, {"", "", "", ""}, 0, 0, ""},
        {"information without both gains keeps the captions", "Bridge", {{"Supports multiplexer", ""}, {"Low Gain", "V/V"}},
         {{"Supports multiplexer", {1, ""}}, {"Low Gain", {1, ""}}}, true, {"", "", "", ""}, 0, 0, ""},
    };
    // Each case rebuilds template 0, so no case sees the fields of the one before.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        templateWith(c.templateName, c.fields);
        FakeTedsFields f;
        f.values = c.values;
        const auto info = shell::readSwitchTedsInfo(f);
        EXPECT_EQ(info.hasInfo, c.hasInfo);
        for (std::size_t i = 0; i < 4; ++i)
            EXPECT_EQ(info.captions[i].value_or(""), c.captions[i]) << i;
        EXPECT_DOUBLE_EQ(info.sensitivity[1], c.low);
        EXPECT_DOUBLE_EQ(info.sensitivity[2], c.high);
        EXPECT_EQ(info.unit, c.unit);
        // In every case, positions 0 and 3 carry no sensitivity.
        EXPECT_EQ(info.sensitivity[0], 0.0);
        EXPECT_EQ(info.sensitivity[3], 0.0);
    }
    // The library is reset so later tests do not see the last case's template.
    core::resetTdlState();
}

} // namespace
