// The amplifier window's model on the in-memory line (virtual time): loading, jobs,
// menus, the demonstration tree, the tree selection, and the clamps on what an
// amplifier reports.

#include "amplifier/model/amplifierrecord.h"
#include "chainline.h"

#include "amplifier/model/peloxmodel.h"
#include "core/base/trace.h"
#include "device/base/devicestate.h"
#include "platform/base/messagebox.h"
#include "shell/jobs/jobqueue.h"
#include "tests/kit/memorytrace.h"
#include "tests/kit/scriptedmessagebox.h"
#include "tests/support/freshstate.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace platform::sim;
using amplifier::amplifierState;
using Lines = std::vector<std::string>;

namespace {

// Members are built in declaration order and destroyed in reverse, so the line, the message box
// scope and the trace scope are in place before the model exists and are still in place when it
// goes.
class PeloxModelTest : public ::testing::Test {
protected:
    // Starting the queue here lets the jobs posted by Form_Load, clicks and menu handlers run.
    // FirmwareDecidesTheAccessModeOrRefuses resets and restarts it between rows.
    PeloxModelTest() { shell::jobQueue().StartJobQue(); }

    // Parses the chain description, starts the line with it, then loads the form and drains the
    // queue, so the chain read posted by Form_Load has finished before the test looks at anything.
    // A parse failure stops only this helper, because an ASSERT returns from the function it is
    // in; the calling test goes on.
    void read(const std::string& description)
    {
        AmplifierSimConfig c;
        std::string error;
        ASSERT_TRUE(parseAmplifierSimConfig(description, "/", c, error)) << error;
        line.start(c);
        model.Form_Load();
        runJobs();
    }
    static void runJobs() { chain_line::runJobs(); }
    // Tree nodes are numbered from 1 to count(). The first node whose text matches exactly is
    // clicked, so with duplicate texts the lowest number wins. If nothing matches, a failure is
    // recorded and nothing is clicked.
    void click(const std::string& text)
    {
        for (int i = 1; i <= model.tree.count(); ++i)
            if (model.tree.node(i).text == text) {
                model.PeloxTreeView_NodeClick(i);
                return;
            }
        FAIL() << "no node " << text;
    }
    // Jobs waiting, by number.
    std::vector<int> queued() const
    {
        // Lists the subno of each queued entry in queue order, so {3} means exactly one job, job
        // 3, is waiting.
        std::vector<int> j;
        for (const auto& e : shell::jobQueue().JobQue())
            j.push_back(e.subno);
        return j;
    }
    bool traced(const std::string& part) const
    {
        // Matches a part of a line, not the whole line, so a test checks only the fixed wording
        // and not what the trace puts around it.
        return std::any_of(trace.lines.begin(), trace.lines.end(),
                           [&](const std::string& l) { return l.find(part) != std::string::npos; });
    }

    testing_support::FreshState<amplifier::resetAmplifierLayer> fresh;
    chain_line::MemoryLine line;
    amplifier::PeloxModel model;
    platform::ScriptedMessageBox box;
    platform::ScopedMessageBox boxScope{box};
    core::MemoryTrace trace;
    core::ScopedTrace tracing{trace, true};
};

TEST_F(PeloxModelTest, LoadingSetsUpTheControlsAndPostsOneChainRead)
{
    // No line is started, so nothing can answer. The test checks only what Form_Load sets up and
    // that it queues job 3 without running it.
    model.Form_Load();
    EXPECT_EQ(queued(), std::vector<int>{3});
    EXPECT_EQ(model.HelpContextID, 28);
    EXPECT_EQ(model.PeloxunitItems,
              (Lines{"C/M/S2", "C/G", "C/N", "V/M/S2", "V/G", "V/PA", "V/UNIT", "V/V", "C/U"}));
    EXPECT_TRUE(model.mnuMode[1].checked);
    EXPECT_FALSE(model.mnuMode[2].visible);
    EXPECT_FALSE(model.mnuTools[0].enabled);
    EXPECT_FALSE(model.Sens2Pelox.enabled);
    EXPECT_FALSE(model.ReadTeds.enabled);
    EXPECT_EQ(model.TSensitivity, "unknown");
    EXPECT_EQ(amplifierState().TemplatesFileName, "Pelox_Templates.txt");
}

TEST_F(PeloxModelTest, UnknownJobNumbersShowTheirMessage)
{
    for (int job : {8, -1}) {
        // 8 and -1 are cast into AmplifierJob although neither is a job the model handles. Each
        // run shows the same message once, so two runs give two identical prompts.
        shell::jobQueue().Insert_In_JobQue(model, static_cast<amplifier::AmplifierJob>(job), 0LL);
        runJobs();
    }
    EXPECT_EQ(box.prompts(), (Lines{"No such job in PeloxF", "No such job in PeloxF"}));
}

// A window that records the download windows the model asks for and whether the queue
// could run jobs meanwhile.
class DownloadView final : public amplifier::PeloxView {
public:
    bool windowVisible() override { return true; }
    void parkFocus() override {}
    void modelChanged() override {}
    void showWindow() override {}
    void showDownloadWindow(int amplifierNo) override
    {
        // Records the amplifier number together with whether the queue could run jobs at the
        // moment the window was asked for. The test expects false here.
        shown.emplace_back(amplifierNo, shell::jobQueue().JobsEnabled());
    }
    std::vector<std::pair<int, bool>> shown;
};

TEST_F(PeloxModelTest, ToolsJobOpensTheSelectedAmplifiersDownloadWithTheQueueHeld)
{
    DownloadView view;
    amplifier::PeloxModel windowed(&view);
    device::deviceState().SelectedAmplifier = 2;
    // Tools index 1 opens no download window. Index 0 opens one for SelectedAmplifier (2) with the
    // queue held. Afterwards JobsEnabled is true again.
    windowed.mnuTools_Click(1);
    runJobs();
    EXPECT_TRUE(view.shown.empty());
    windowed.mnuTools_Click(0);
    runJobs();
    EXPECT_EQ(view.shown, (std::vector<std::pair<int, bool>>{{2, false}}));
    EXPECT_TRUE(shell::jobQueue().JobsEnabled());
}

TEST_F(PeloxModelTest, ModeMenu)
{
    model.mnuMode_Click(0);
    EXPECT_EQ(model.Modetext, "Plug && Play");
    EXPECT_EQ(model.ModeIndex, 0);
    EXPECT_TRUE(model.mnuMode[0].checked);
    EXPECT_FALSE(model.mnuMode[1].checked);
    model.mnuMode_Click(1);
    EXPECT_EQ(model.Modetext, "Manual");
    EXPECT_EQ(model.ModeIndex, 1);
    // An index outside the menu changes nothing: ModeIndex keeps its last value, 1.
    model.mnuMode_Click(7);
    EXPECT_EQ(model.ModeIndex, 1);
}

TEST_F(PeloxModelTest, DemonstrationTreeSendsNothing)
{
    // Mode 2 fills the tree and the amplifier records without using the line. The chain hears
    // nothing, AmplifierCount becomes 3, and ModeIndex is still 1 afterwards. Node 7 carries tag
    // "4", the channel number shown at the start of its text.
    line.start(AmplifierSimConfig{});
    model.mnuMode_Click(2);
    ASSERT_EQ(model.tree.count(), 15);
    EXPECT_EQ(model.tree.node(1).text, "Amplifier 1: Type 6180");
    EXPECT_EQ(model.tree.node(3).text, "Amplifier 3: Type 6180");
    EXPECT_EQ(model.tree.node(4).text, "1: Coravex, unit: mv/(m/s2)");
    EXPECT_EQ(model.tree.node(7).text, "4: Microphone, unit: mV/PA");
    EXPECT_EQ(model.tree.node(7).tag, "4");
    EXPECT_EQ(amplifierState().amplifier(3)->Channels[3].Unit, "mV/PA");
    EXPECT_EQ(amplifierState().amplifier(3)->TypeText, "");
    EXPECT_EQ(device::deviceState().AmplifierCount, 3);
    EXPECT_EQ(model.ModeIndex, 1);
    EXPECT_TRUE(line.chain().lines().empty());
}

TEST_F(PeloxModelTest, ClearingAnEmptyTreeResetsTheSelection)
{
    auto& ds = device::deviceState();
    ds.SelectedAmplifier = 2;
    ds.SelectedChannel = 3;
    // EnableChannel(true) runs first, so the disabled Sens2Pelox afterwards comes from ClearDB.
    // ClearDB also zeroes both selections and leaves exactly one amplifier record.
    model.EnableChannel(true);
    model.ClearDB();
    EXPECT_EQ(ds.SelectedAmplifier, 0);
    EXPECT_EQ(ds.SelectedChannel, 0);
    EXPECT_EQ(amplifierState().Amplifiers.size(), 1u);
    EXPECT_FALSE(model.Sens2Pelox.enabled);
}

TEST_F(PeloxModelTest, AnotherAmplifiersRootClearsTheChannelAndDisablesItsControls)
{
    // Amplifier 1 (Type 6180) has two channels, and channel 2 has sensitivity 0.0102 V/M/S2.
    // Amplifier 2 is a ZQ6188A with serial 9. 0.0102 is shown as "10.20m": 0.0102 × 1000 = 10.2,
    // written with two decimals and a milli suffix.
    read("amplifier Type 6180\nchannels 2\nsensitivity 2 0.0102 V/M/S2\namplifier ZQ6188A\nserial 9\n");
    // The settings follow the selected amplifier, here amplifier 1.
    EXPECT_FALSE(amplifierState().Model6188);
    EXPECT_EQ(model.Tsens2PeloxCaption, "Write Sens. to Pelox");

    click("2: Coravex, unit: V/M/S2");
    runJobs();
    EXPECT_EQ(device::deviceState().SelectedChannel, 2);
    EXPECT_EQ(model.channel, "2");
    EXPECT_EQ(model.SelectedChannelText, "Coravex");
    EXPECT_EQ(model.Sensitivity, "10.20m");
    EXPECT_EQ(model.PeloxunitText, "V/M/S2");
    EXPECT_TRUE(model.Sens2Pelox.enabled);
    // The channel set-up, then job 6's scan of the channel's (empty) network.
    const Lines& heard = line.chain().lines();
    // The count is 1 because the channel set-up command goes out only once for one click.
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "I_C_2:D_T_V OF"), 1);
    EXPECT_EQ(heard.back(), "I_C_2:MLAN 10, \"0401020000\"");
    model.EnableTEDS(true);

    // Clicking another amplifier's root moves the amplifier settings to that amplifier: Model6188,
    // the captions and the file names switch to their 6188 forms. The channel selection is
    // cleared. The last command asks address 02 for its identification.
    click("Amplifier 2: ZQ6188A Serial no.: 9");
    runJobs();
    const auto& ds = device::deviceState();
    EXPECT_EQ(ds.SelectedAmplifier, 2);
    EXPECT_EQ(ds.SelectedChannel, 0);
    EXPECT_EQ(model.SelectedChannelText, "no channel selected");
    EXPECT_EQ(model.Sensitivity, "0");
    EXPECT_FALSE(model.Sens2Pelox.enabled);
    EXPECT_FALSE(model.SensitivityCtl.enabled);
    EXPECT_FALSE(model.Tsens2Pelox.enabled);
    EXPECT_FALSE(model.ReadTeds.enabled);
    EXPECT_TRUE(amplifierState().Model6188);
    EXPECT_EQ(model.Tsens2PeloxCaption, "Write Sens. to 6188");
    EXPECT_EQ(model.Sens2PeloxCaption, "Update 6188");
    EXPECT_EQ(amplifierState().DefaultUtidFileName, "Default_6188_UTID.txt");
    EXPECT_EQ(amplifierState().TemplatesFileName, "6188_Templates.txt");
    EXPECT_EQ(line.chain().lines().back(), "PELOX02 Iden?");
}

TEST_F(PeloxModelTest, ChannelOfA6188SetsItsTedsReadUpAndHidesTheWriteControls)
{
    read("amplifier ZQ6188C\n");
    click("3: Microphone preamp., unit: V/PA");
    // Runs only the selection job, so the TEDS scan it posts (job 6) stays queued for the check
    // below. On this 6188 the set-up command is D_T_C ON, not the D_T_V OF sent to a 6180 or 6181.
    shell::jobQueue().Do_and_remove_job();
    EXPECT_TRUE(device::deviceState().AmpAddressing);
    EXPECT_EQ(line.chain().lines().back(), "I_C_3:D_T_C ON");
    EXPECT_FALSE(model.Sens2Pelox.visible);
    EXPECT_FALSE(model.Label2.visible);
    EXPECT_EQ(queued(), std::vector<int>{6});
}

TEST_F(PeloxModelTest, FirmwareDecidesTheAccessModeOrRefuses)
{
    struct Row {
        const char* firmware;
        bool accepted;
        bool multiDrop;
    };
    // Worked rows: 2.0.0 and 3.0.0 are accepted with multi-drop addressing. 1.2.16 is accepted
    // without it. 1.2.15 and 1.3.0 are refused with a message and nothing queued. An accepted row
    // leaves one queued job, which the reset below clears before the next row.
    const Row rows[] = {{"2.0.0", true, true}, {"1.2.16", true, false}, {"1.2.15", false, false},
                        {"1.3.0", false, false}, {"3.0.0", true, true}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.firmware);
        read(std::string("amplifier Type 6181\nchannels 1\nfirmware ") + r.firmware + "\n");
        box.clear();
        click("1: Coravex, unit: V/V");
        shell::jobQueue().Do_and_remove_job();
        EXPECT_EQ(device::deviceState().AmpAddressing, r.multiDrop);
        EXPECT_EQ(box.shown.empty(), r.accepted);
        EXPECT_EQ(queued().size(), r.accepted ? 1u : 0u);
        if (!r.accepted) {
            EXPECT_EQ(box.prompts()[0], std::string("Pelox does not support IEEE P1451, you need a software update\r\n") +
                                            "Current version " + r.firmware + "\r\nRequired version 2.0.0 or later");
        }
        shell::jobQueue().reset();
        shell::jobQueue().StartJobQue();
    }
}

TEST_F(PeloxModelTest, ReportedCountsAndNumbersAreClampedWithATraceLine)
{
    // The chain reports 20 channels but 16 are configured, so 16 are taken, and the tree has 1
    // amplifier node plus 16 channel nodes, 17 in all. The configuration values are held to the
    // int16 range: 70000 becomes 32767, -70000 becomes -32768, and 5 stays 5.
    read("amplifier Type 6181\nchannels 16\nreportchannels 20\nconf 70000 -70000 5\n");
    const auto& amp = *amplifierState().amplifier(1);
    EXPECT_EQ(amp.ChannelCount, 16);
    EXPECT_EQ(amp.ConfValue1, 32767);
    EXPECT_EQ(amp.ConfValue2, -32768);
    EXPECT_EQ(amp.ConfValue3, 5);
    EXPECT_EQ(model.tree.count(), 17);
    EXPECT_TRUE(traced("20 channels reported, 16 taken"));
    EXPECT_TRUE(traced("configuration value 1 70000 out of range"));
}

TEST_F(PeloxModelTest, UnknownTypeStopsTheReadWithAMessageAndStoresNothing)
{
    // The first amplifier's type is unknown. The read stops there, so the known Type 6180 behind
    // it is never addressed. The tree is left empty, and one amplifier record is left, as after
    // ClearDB.
    read("amplifier Type 7000\nserial 77\namplifier Type 6180\nserial 78\nchannels 1\n");
    EXPECT_EQ(model.tree.count(), 0);
    EXPECT_EQ(amplifierState().Amplifiers.size(), 1u);
    ASSERT_EQ(box.prompts().size(), 1u);
    EXPECT_EQ(box.prompts()[0], "Amplifier 1 reports the unknown type \"Type 7000\".\r\n"
                                "Check the cabling of the amplifiers and read again (Configuration > Read).");
    // Nothing more went out after its "conf?".
    EXPECT_EQ(line.chain().lines().back(), "conf?");
}

TEST_F(PeloxModelTest, AddressingStopsAtTwoDigits)
{
    AmplifierSimConfig c;
    // 100 amplifiers of one channel each. Addresses have two digits, so only amplifiers 1 to 99
    // get an address and a "conf?". Amplifier 100 keeps address 0. ReadPeloxConfig is called
    // directly, without the queue.
    c.amplifiers.assign(100, AmplifierConfig{});
    for (auto& a : c.amplifiers)
        a.channels.resize(1);
    line.start(c);
    model.ReadPeloxConfig();
    const auto& heard = line.chain().lines();
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "conf?"), 99);
    EXPECT_EQ(line.chain().amplifier(99).address(), 99);
    EXPECT_EQ(line.chain().amplifier(100).address(), 0);
    // The last node is amplifier 99's single channel, so the node just before it is amplifier 99's
    // root.
    EXPECT_EQ(model.tree.node(model.tree.count() - 1).text, "Amplifier 99: Type 6181 Serial no.: 0000001");
}

TEST_F(PeloxModelTest, TypedSensitivityIsWrittenAndReadBack)
{
    read("amplifier Type 6181\nchannels 2\n");
    click("2: Coravex, unit: V/V");
    runJobs();
    // The typed "10,5m" uses a decimal comma. It is sent as 0.0105 with the chosen unit, read back
    // with T_S?, and the master is then released with MLAN OFF. The display is rewritten as
    // "10.50m". Node 3 is channel 2, because node 1 is the amplifier and node 2 is channel 1.
    model.Sensitivity = "10,5m";
    model.PeloxunitText = "V/M/S2";
    model.Sens2Pelox_Click();
    runJobs();
    const Lines& heard = line.chain().lines();
    const Lines tail(heard.end() - 3, heard.end());
    EXPECT_EQ(tail, (Lines{"I_C_2:T_S 0.0105V/M/S2", "I_C_2:T_S?", "MLAN OFF"}));
    EXPECT_EQ(model.Sensitivity, "10.50m");
    EXPECT_EQ(amplifierState().amplifier(1)->Channels[2].Unit, "V/M/S2");
    EXPECT_EQ(model.tree.node(3).text, "2: Coravex, unit: V/M/S2");
}

TEST_F(PeloxModelTest, SensitivityUpdateRefusesChannelZero)
{
    read("amplifier Type 6181\nchannels 2\n");
    const auto before = line.chain().lines().size();
    // After a read no channel is selected, so the update sends nothing, which the unchanged line
    // count shows, and writes a trace line instead.
    model.Sensitivity = "1";
    model.Sens2Pelox_Click();
    runJobs();
    EXPECT_EQ(line.chain().lines().size(), before);
    EXPECT_TRUE(traced("no channel selected"));
}

} // namespace
