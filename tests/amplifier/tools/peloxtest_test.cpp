// The amplifier terminal's model: loading, the seven jobs with their exact log texts
// against the simulated chain, the command list, an unknown job.

#include "toolsenv.h"

#include "amplifier/model/peloxmodel.h"
#include "amplifier/tools/peloxtestmodel.h"
#include "device/amplink/linehold.h"

using namespace tools_test;

class PeloxTest : public ToolsTest {
protected:
    void load(const std::string& more = "")
    {
        // Every chain here has serial 1800417. more adds description lines.
        startChain("Type 6180", "serial 1800417\n" + more);
        model.switchToAmplifierLink = [this] { ++switches; };
        model.Form_Load();
    }
    // Posts through the button and runs the queue, as the main window's timer does.
    void press(void (amplifier::PeloxTestModel::*button)())
    {
        (model.*button)();
        // Buttons only post jobs. Running the queue performs them.
        runJobs();
    }

    amplifier::PeloxTestModel model;
    int switches = 0;
};

TEST_F(PeloxTest, LoadingSwitchesToTheLinkAndOffersPresets)
{
    // The selection set before loading appears in SelPelox and SelChan.
    device::deviceState().SelectedAmplifier = 2;
    device::deviceState().SelectedChannel = 3;
    load();
    EXPECT_EQ(switches, 1);
    EXPECT_TRUE(device::deviceState().PeloxTestOpen);
    EXPECT_EQ(model.HelpContextID, 27);
    EXPECT_EQ(model.SelPelox, "2");
    EXPECT_EQ(model.SelChan, "3");
    // The default command is the last of the eight presets.
    EXPECT_EQ(model.Send_Recieve_Pelox, "S_B?");
    EXPECT_EQ(model.Send_Recieve_PeloxItems, (Lines{"START_PELOX", "PELOX00 IDRESET", "PELOX00 IDNUM01",
                                                   "PELOX00 IDNUM02", "Conf?", "A_C_N?", "Err?", "S_B?"}));
    EXPECT_EQ(model.Text2, "");
    model.Send_Recieve_Pelox = "Iden?";
    // Each click appends, duplicates included: 8 + 2 = 10 entries.
    model.Addtolist_Click();
    model.Addtolist_Click();
    EXPECT_EQ(model.Send_Recieve_PeloxItems.size(), 10u);
    EXPECT_EQ(model.Send_Recieve_PeloxItems.back(), "Iden?");
}

TEST_F(PeloxTest, LineExchangeLogsWhatWasSentAndReceived)
{
    load();
    model.Send_Recieve_Pelox = "Conf?";
    press(&amplifier::PeloxTestModel::SendReceivedLine_Click);
    const std::string conf = line.chain().amplifier(1).confReply();
    // The send-and-receive job logs the command and the amplifier's reply. Only the command goes
    // over the line.
    EXPECT_EQ(model.Text2, "Line to Pelox: Conf?\r\nreceived: " + conf + "\r\n");
    EXPECT_EQ(model.Send_Recieve_Pelox, "Conf?");
    EXPECT_EQ(heard(), Lines{"Conf?"});
}

TEST_F(PeloxTest, SendsWithoutReadingLeaveTheReplyForTheReceiveJobs)
{
    load();
    // Job 1 on an idle line.
    press(&amplifier::PeloxTestModel::RecieveLine_Click);
    // Receiving on an idle line logs an empty reply, not a timeout.
    EXPECT_EQ(model.Text2, "From Pelox : \r\n");

    model.Text2.clear();
    model.Send_Recieve_Pelox = "s_b?";
    press(&amplifier::PeloxTestModel::SendLine_Click);
    press(&amplifier::PeloxTestModel::SendLF_Click);
    // SendLine and SendLF are separate jobs, so the reply is waited for before the receive job
    // reads it. The raw receive keeps the "\n" in "0\n".
    core::Delay(100); // the answer arrives
    press(&amplifier::PeloxTestModel::RecieveLine_Click);
    EXPECT_EQ(model.Text2, "To Pelox: s_b?\r\nTo Pelox: <LF>\r\nFrom Pelox : 0\n\r\n");

    model.Text2.clear();
    press(&amplifier::PeloxTestModel::SendLineLF_Click);
    press(&amplifier::PeloxTestModel::RecieveLineLF_Click);
    // The LF variants send the line with its end and strip it from the reply.
    EXPECT_EQ(model.Text2, "To Pelox (LF): s_b?\r\nFrom Pelox (LF): 0\r\n");
    // The command appears once per send, and the lone LF adds no line.
    EXPECT_EQ(heard(), (Lines{"s_b?", "s_b?"}));

    // No reply: the log says so.
    model.Text2.clear();
    press(&amplifier::PeloxTestModel::RecieveLineLF_Click);
    // With nothing pending the LF receive waits out the deadline and logs a timeout.
    EXPECT_EQ(model.Text2, "From Pelox (LF): (no answer within 10 s)\r\n");
}

TEST_F(PeloxTest, NoAnswerIsToldApartFromAnEmptyOne)
{
    load("channel 1 multidrop\n");
    device::deviceState().SelectedAmplifier = 1;
    device::deviceState().SelectedChannel = 1;
    // An empty line is an answer.
    model.Send_Recieve_Pelox = "TRA:TE?";
    press(&amplifier::PeloxTestModel::SendReceivedLine_Click);
    // On the multidrop channel TRA:TE? returns an empty line, logged as an empty answer.
    EXPECT_EQ(model.Text2, "Line to Pelox: TRA:TE?\r\nreceived: \r\n");

    // A muted amplifier: nothing within the reply deadline.
    line.start(chainOf("amplifier Type 6180\nchannel 1 multidrop\nmute\n"));
    model.Text2.clear();
    press(&amplifier::PeloxTestModel::SendReceivedLine_Click);
    model.Send_Recieve_Pelox = "8085";
    // The buffer job times out the same way on the muted amplifier.
    press(&amplifier::PeloxTestModel::Send_buffer_Click);
    EXPECT_EQ(model.Text2, "Line to Pelox: TRA:TE?\r\nreceived: (no answer within 10 s)\r\n"
                           "Buffer to Pelox: 8085\r\nreceived: (no answer within 10 s)\r\n");
}

TEST_F(PeloxTest, TransparentBufferGoesToTheSelectedChannel)
{
    load("channel 1 multidrop\n");
    device::deviceState().SelectedAmplifier = 1;
    device::deviceState().SelectedChannel = 1;
    model.Send_Recieve_Pelox = "F0";
    press(&amplifier::PeloxTestModel::Send_buffer_Click);
    EXPECT_EQ(model.Text2.rfind("Buffer to Pelox: F0\r\nreceived: ", 0), 0u) << model.Text2;
    // The buffer goes out inside an I_C_1:MLAN command for the selected channel, followed by the
    // MLAN query.
    EXPECT_EQ(heard(), (Lines{"I_C_1:MLAN 4, \"01F0\"", "I_C_1:MLAN?"}));
}

TEST_F(PeloxTest, UnknownJobAndBusyLine)
{
    load();
    // Job number 9 has no handler.
    shell::jobQueue().Insert_In_JobQue(model, static_cast<amplifier::PeloxTestJob>(9), 0LL);
    runJobs();
    EXPECT_EQ(box.prompts(), Lines{"No such job in Pelox_test"});

    // Held until the end of the test. Job 3, the posted line exchange, is skipped with a log line
    // and nothing is sent.
    device::LineHold other;
    model.Send_Recieve_Pelox = "Conf?";
    press(&amplifier::PeloxTestModel::SendReceivedLine_Click);
    EXPECT_EQ(model.Text2, "Line busy, job 3 not run\r\n");
    EXPECT_TRUE(heard().empty());
}

TEST_F(PeloxTest, ChannelSelectionInTheAmplifierWindowShowsInTheTerminal)
{
    // Routes the amplifier window's selection into the terminal model.
    amplifier::amplifierState().showTerminalSelection = [this](int a, int ch) { model.showSelection(a, ch); };
    line.start(chainOf("amplifier Type 6180\nchannels 2\n"));
    model.Form_Load();
    amplifier::PeloxModel amp;
    amp.Form_Load();
    amp.ReadPeloxConfig();
    // The queue is reset and started before the click, so the selection job posted by the click
    // runs in runJobs.
    shell::jobQueue().reset();
    shell::jobQueue().StartJobQue();
    // Tree: amplifier 1, its channels 1 and 2.
    amp.PeloxTreeView_NodeClick(3);
    runJobs();
    EXPECT_EQ(model.SelPelox, "1");
    EXPECT_EQ(model.SelChan, "2");
}
