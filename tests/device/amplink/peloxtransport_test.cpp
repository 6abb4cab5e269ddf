// The serial-line transport against an in-memory port on virtual time.

#include "device/amplink/peloxtransport.h"

#include "core/base/trace.h"
#include "device/base/devicestate.h"
#include "device/state/devicelayer.h"
#include "platform/base/scopedhook.h"
#include "platform/base/messagebox.h"
#include "sim/serial/faultline.h"
#include "sim/serial/memoryserialport.h"
#include "tests/kit/scriptedmessagebox.h"
#include "scripteddevice.h"
#include "tests/kit/memorytrace.h"
#include "tests/kit/virtualclock.h"
#include "tests/support/freshstate.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using device::deviceState;
using testing_support::ScriptedDevice;

namespace {

// fresh resets the device state and vclock is hooked in, before the trace and the port hook that
// makes the transport use this in-memory port. SetUp connects the port to the scripted far end,
// then opens it. Waits run on vclock, so the elapsed times checked below are virtual.
class TransportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        port.attach(&far);
        ASSERT_TRUE(port.setPortOpen(true));
    }

    long elapsedMs() const { return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(vclock.elapsed()).count()); }
    // mark records the virtual time, so that sinceMarkMs measures one step alone without the sends
    // that came before it.
    void mark() { start = vclock.elapsed(); }
    long sinceMarkMs() const { return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(vclock.elapsed() - start).count()); }
    // The device answers each complete line for which f gives text.
    void answerLines(std::function<std::string(const std::string&)> f)
    {
        // far.answer is also called for partial lines (complete false). This wrapper answers only
        // whole lines and returns empty text, meaning no answer, otherwise.
        far.answer = [f](const std::string& line, bool complete) { return complete ? f(line) : std::string(); };
    }

    testing_support::FreshState<device::resetDeviceLayer> fresh;
    platform::VirtualClock vclock;
    platform::ScopedClock scoped{vclock};
    core::MemoryTrace trace;
    core::ScopedTrace tracing{trace, true};
    ScriptedDevice far;
    platform::MemorySerialPort port;
    platform::ScopedHook<platform::SerialPort*> portHook{&device::setPeloxPort, &port};
    platform::Micros start{0};
};

TEST_F(TransportTest, EmptySendClearsOutputOnly)
{
    device::Pelox_Send("");
    device::Pelox_Send_NoTerm("");
    EXPECT_EQ(port.written(), "");
    EXPECT_TRUE(trace.lines.empty());
    // Empty text writes nothing, not even a line end, and leaves no trace, but each call still
    // clears the output once.
    EXPECT_EQ(port.outputClears(), 2);
}

TEST_F(TransportTest, SendPacesCharactersByTheirEcho)
{
    device::Pelox_Send("conf?");
    EXPECT_EQ(far.received, "conf?\n");
    ASSERT_EQ(trace.lines.size(), 1u);
    EXPECT_EQ(trace.lines[0], "Send: conf?");
    EXPECT_EQ(port.outputClears(), 1);
    // Every echo was taken off the line, and reads return everything again.
    EXPECT_EQ(port.InBufferCount(), 0);
    EXPECT_EQ(port.InputLen(), 0);
    // Six echoes of about 1 ms, then the 50 ms pause.
    EXPECT_GE(elapsedMs(), 56);
    // The upper bound leaves room for echo timing but not for a single 100 ms echo wait.
    EXPECT_LT(elapsedMs(), 70);
}

TEST_F(TransportTest, MissingEchoCostsEachCharacterItsWait)
{
    far.echo = false;
    device::Pelox_Send("ab");
    EXPECT_EQ(far.received, "ab\n");
    // Without echoes, a, b and the LF each wait the full 100 ms, then the 50 ms pause follows: 350
    // ms. The bound allows 2 ms more per character and 5 ms of slack.
    EXPECT_GE(elapsedMs(), 3 * 100 + 50);
    EXPECT_LT(elapsedMs(), 3 * 102 + 55);
}

TEST_F(TransportTest, LateEchoIsNeitherTheNextEchoNorAnEmptyReply)
{
    // An echo later than 100 ms is not waited for, nor taken for the next character's.
    far.echoDelay = 150ms;
    answerLines([](const std::string& l) { return l == "x" ? "0\n" : ""; });
    device::Pelox_Send("x");
    EXPECT_EQ(far.received, "x\n");
    // x and the LF both time out at 100 ms, giving 250 ms. The bound shows that x's echo, arriving
    // at 150 ms, did not end the LF's wait early.
    EXPECT_GE(elapsedMs(), 2 * 100 + 50);
    EXPECT_LT(elapsedMs(), 2 * 100 + 50 + 10);
    // The LF's echo arrives ahead of the reply: it does not end the reply as an empty line.
    EXPECT_EQ(device::Pelox_Receive(1000), "0");
}

TEST_F(TransportTest, InputThatIsNotTheEchoIsDropped)
{
    // A status line arrives right after the command, before the echo of its LF.
    answerLines([](const std::string& l) { return l == "I_C_1:T_S?" ? "0.0102,V/M/S2\n" : ""; });
    // FaultLine sits between the port and far and puts the stray text on the line right after the
    // host sends the command. The attach below replaces the SetUp connection.
    platform::FaultLine line(far);
    platform::FaultLine::Rule stray;
    stray.fault = platform::FaultLine::Fault::Stray;
    stray.afterHost = "I_C_1:T_S?\n";
    stray.text = "0.5,V/PA\n";
    line.add(stray);
    port.attach(&line);
    device::Pelox_Send("I_C_1:T_S?");
    EXPECT_EQ(device::Pelox_Receive(1000), "0.0102,V/M/S2");
    EXPECT_EQ(trace.lines[1], "Dropped (no echo): 0.5,V/PA");
}

TEST_F(TransportTest, NoTermSendsTextAsItIs)
{
    device::Pelox_Send_NoTerm("PELOX00 IDRESET");
    EXPECT_EQ(far.received, "PELOX00 IDRESET");
    ASSERT_EQ(trace.lines.size(), 1u);
    EXPECT_EQ(trace.lines[0], "Send noTE: PELOX00 IDRESET");
}

TEST_F(TransportTest, SendDropsStaleInputAndReceiveReadsTheReply)
{
    answerLines([](const std::string& l) { return l == "s_b?" ? "0\n" : ""; });
    // Text already waiting before the send is stale: the send discards it, so the receive reads
    // only the reply "0".
    port.deliver("stale text\n");
    device::Pelox_Send("s_b?");
    EXPECT_EQ(device::Pelox_Receive(100), "0");
    EXPECT_EQ(trace.lines.back(), "reci: 0");
}

TEST_F(TransportTest, ReceiveWithoutLineEndKeepsEveryCharacter)
{
    // No line end ever comes, so receive waits the whole 10000 ms and then returns the partial
    // text instead of dropping it.
    port.deliver("12,\"AB");
    mark();
    EXPECT_EQ(device::Pelox_Receive(10000), "12,\"AB");
    EXPECT_GE(sinceMarkMs(), 10000);
    EXPECT_LT(sinceMarkMs(), 10010);
}

TEST_F(TransportTest, ReceiveOnSilentLineIsEmptyAfterTimeout)
{
    mark();
    EXPECT_EQ(device::Pelox_Receive(500), "");
    EXPECT_GE(sinceMarkMs(), 500);
    EXPECT_EQ(trace.lines.back(), "reci: ");
}

TEST_F(TransportTest, ReceiveCutsAtFirstLineEnd)
{
    struct Row {
        const char* input;
        const char* first;
        const char* second;
    };
    const Row rows[] = {
        {"OK\n", "OK", ""},
        {"OK\r\n", "OK\r", ""},        // only the LF is removed
        {"OK\nJUNK", "OK", "JUNK"},    // what follows stays waiting
        {"A\nB\n", "A", "B"},
        {"\n", "", ""},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.input);
        // Each row starts from a reset transport, and port.Input() takes whatever still waits, so
        // one row's leftovers cannot reach the next.
        device::resetTransportState();
        port.Input();
        port.deliver(r.input);
        EXPECT_EQ(device::Pelox_Receive(50), r.first);
        EXPECT_EQ(device::Pelox_Receive(50), r.second);
    }
}

TEST_F(TransportTest, LeftoverAfterLineEndIsDroppedByTheNextSend)
{
    port.deliver("OK\nJUNK");
    EXPECT_EQ(device::Pelox_Receive(50), "OK");
    device::Pelox_Send("x");
    // The send discards the waiting JUNK, so the next receive finds nothing.
    EXPECT_EQ(device::Pelox_Receive(50), "");
}

TEST_F(TransportTest, ReceiveLetsAReplyTrickleIn)
{
    answerLines([](const std::string& l) { return l == "Iden?" ? "Type 6181\n" : ""; });
    // The reply's characters come 20 ms apart; receive must keep collecting them until the LF,
    // within its 1000 ms.
    far.charInterval = 20ms;
    device::Pelox_Send("Iden?");
    EXPECT_EQ(device::Pelox_Receive(1000), "Type 6181");
}

TEST_F(TransportTest, ReceiveCountTakesEverythingWaiting)
{
    port.deliver("PELOX01XY");
    mark();
    // Asked for 7 characters with 9 waiting, it returns all 9 at once, without waiting for the
    // timeout.
    EXPECT_EQ(device::Pelox_Receive_Count(7, 300), "PELOX01XY");
    EXPECT_LT(sinceMarkMs(), 5);
    EXPECT_EQ(trace.lines.back(), "reci: PELOX01XY");
}

TEST_F(TransportTest, ReceiveCountEndsWhenTrickledCharactersAreComplete)
{
    // The answer has no LF and comes as soon as "go" arrives, whether or not the line is complete.
    far.answer = [](const std::string& l, bool) { return l == "go" ? std::string("OK") : std::string(); };
    // "K" arrives well after the send's closing pause.
    far.charInterval = 80ms;
    device::Pelox_Send_NoTerm("go");
    mark();
    // Receiving ends as soon as both characters are in, about 80 ms after the mark, not at the
    // 10000 ms timeout.
    EXPECT_EQ(device::Pelox_Receive_Count(2, 10000), "OK");
    EXPECT_LT(sinceMarkMs(), 100);
}

TEST_F(TransportTest, ReceiveCountZeroReadsOnceWithoutWaiting)
{
    mark();
    // A count of 0 returns at once: empty on a quiet line, and everything waiting otherwise.
    EXPECT_EQ(device::Pelox_Receive_Count(0, 10000), "");
    EXPECT_LT(sinceMarkMs(), 2);
    port.deliver("abc");
    EXPECT_EQ(device::Pelox_Receive_Count(0, 10000), "abc");
}

TEST_F(TransportTest, ReceiveCountTimesOutWithWhatCame)
{
    port.deliver("O");
    mark();
    EXPECT_EQ(device::Pelox_Receive_Count(2, 300), "O");
    EXPECT_GE(sinceMarkMs(), 300);
}

TEST_F(TransportTest, ErrorQueryFollowsEveryReadWhileSwitchedOn)
{
    answerLines([](const std::string& l) { return l == "Err?" ? "0,\"No error\"\n" : ""; });
    port.deliver("OK\n");
    // With ErrAfterSend and tracing both on, each read is followed by an Err? query. Its answer is
    // traced as "received:" and not returned to the caller.
    deviceState().ErrAfterSend = true;
    EXPECT_EQ(device::Pelox_Receive(100), "OK");
    EXPECT_EQ(far.received, "Err?\n");
    const std::vector<std::string> expected = {"reci: OK", "Send: Err?", "received: 0,\"No error\""};
    EXPECT_EQ(trace.lines, expected);
}

TEST_F(TransportTest, ErrorQueryNeedsTheTraceAndTheSwitch)
{
    deviceState().ErrAfterSend = true;
    // With tracing off, no query goes out even though the switch is on. Then, with the switch off,
    // neither a read nor Pelox_Query_Error sends anything.
    core::setTraceOn(false);
    device::Pelox_Receive(10);
    device::Pelox_Receive_Count(1, 10);
    EXPECT_EQ(far.received, "");
    core::setTraceOn(true);
    deviceState().ErrAfterSend = false;
    device::Pelox_Receive(10);
    device::Pelox_Query_Error();
    EXPECT_EQ(far.received, "");
}

// An unaddressed amplifier: answers the address command with its new name, takes the
// address when the name comes back, and says OK.
struct AddressingDevice {
    int addressed = 0;
    // capacity limits how many addresses the device takes; pending holds the name it offered until
    // the host sends it back.
    int capacity = 1;
    std::string pending;
    std::string operator()(const std::string& line, bool complete)
    {
        if (complete)
            return "";
        // The address command comes without an LF, so only incomplete lines are answered. "PELOX00
        // IDNUM" plus two digits is 15 characters, and "PELOX" plus those digits is the offered
        // name.
        if (line.size() == 15 && line.rfind("PELOX00 IDNUM", 0) == 0 && addressed < capacity) {
            pending = "PELOX" + line.substr(13);
            return pending;
        }
        // Getting the offered name back completes the exchange, and the device says OK.
        if (!pending.empty() && line == pending) {
            pending.clear();
            ++addressed;
            return "OK";
        }
        return "";
    }
};

TEST_F(TransportTest, AssignAddressTakesTheOkExchange)
{
    // shared_ptr lets the test read dev->addressed after the copy of the lambda held in far.answer
    // has used it.
    auto dev = std::make_shared<AddressingDevice>();
    far.answer = [dev](const std::string& l, bool c) { return (*dev)(l, c); };
    std::string reply;
    EXPECT_TRUE(device::Pelox_Assign_Address(1, &reply));
    EXPECT_EQ(reply, "PELOX01");
    // The host sends the address command, then echoes the name it received, with a single LF at
    // the end.
    EXPECT_EQ(far.received, "PELOX00 IDNUM01PELOX01\n");
    EXPECT_EQ(dev->addressed, 1);
}

TEST_F(TransportTest, AssignAddressWithoutAnswerSendsTheIdentificationLine)
{
    std::string reply = "x";
    mark();
    EXPECT_FALSE(device::Pelox_Assign_Address(3, &reply));
    // reply is cleared on failure, whatever it held before.
    EXPECT_EQ(reply, "");
    // The raw "PELOX01" is on the line before " Iden?" and its LF.
    EXPECT_EQ(far.received, "PELOX00 IDNUM03PELOX01 Iden?\n");
    EXPECT_EQ(port.written(), far.received);
    // The unanswered exchange takes at least 800 ms of virtual time.
    EXPECT_GE(sinceMarkMs(), 300 + 500);
}

TEST_F(TransportTest, AssignAddressFailsOnAnythingButOk)
{
    far.answer = [](const std::string& l, bool c) {
        if (!c && l == "PELOX00 IDNUM02")
            return std::string("PELOX02");
        if (!c && l == "PELOX02")
            return std::string("NO");
        return std::string();
    };
    // "NO" instead of "OK" fails the assignment; the reply pointer may be left out.
    EXPECT_FALSE(device::Pelox_Assign_Address(2));
    EXPECT_EQ(far.received, "PELOX00 IDNUM02PELOX02\n");
}

TEST_F(TransportTest, MlanLineCarriesCountAndByteCount)
{
    struct Row {
        const char* payload;
        int channel;
        const char* line;
    };
    // The line is I_C_<channel>:MLAN <n>, "<cc><payload>". cc is the byte count, length / 2
    // rounded half to even, in two digits, and n is the length of the quoted text. For 8081000085:
    // 10 / 2 = 5, so "05" plus 10 characters gives 12.
    const Row rows[] = {
        {"8081000085", 3, "I_C_3:MLAN 12, \"058081000085\""},
        {"82", 16, "I_C_16:MLAN 4, \"0182\""},
        {"", 1, "I_C_1:MLAN 2, \"00\""},
        {"123", 1, "I_C_1:MLAN 5, \"02123\""},     // 1.5 rounds to 2
        {"12345", 1, "I_C_1:MLAN 7, \"0212345\""}, // 2.5 rounds to 2
    };
    for (const auto& r : rows)
        EXPECT_EQ(device::Mlan_Line(r.payload, r.channel), r.line) << r.payload;
}

TEST_F(TransportTest, MlanSendGoesToTheSelectedChannel)
{
    deviceState().SelectedAmplifier = 1;
    deviceState().SelectedChannel = 3;
    mark();
    device::Mlan_Send("8081000085");
    EXPECT_EQ(far.received, "I_C_3:MLAN 12, \"058081000085\"\n");
    EXPECT_EQ(trace.lines.back(), "Send: I_C_3:MLAN 12, \"058081000085\"");
    EXPECT_GE(sinceMarkMs(), 50 + 100);
}

TEST_F(TransportTest, NothingGoesOutForMlanWithoutAmplifier)
{
    deviceState().SelectedAmplifier = 0;
    device::Mlan_Send("8081000085");
    EXPECT_EQ(far.received, "");
    EXPECT_EQ(device::Mlan_Answer(), "");
    // The transaction still sends its query (for channel 0) and reads nothing.
    answerLines([](const std::string&) { return std::string("4,\"0100\"\n"); });
    EXPECT_EQ(device::Mlan_Transaction("8081000085"), "");
    // Only the query goes out, addressed to channel 0.
    EXPECT_EQ(far.received, "I_C_0:MLAN?\n");
}

TEST_F(TransportTest, MlanAnswerForms)
{
    struct Row {
        const char* reply;
        const char* answer;
    };
    const Row rows[] = {
        {"26,\"0C80008100000810010203040506A7\"", "26,\"0C80008100000810010203040506A7\""},
        {"I_C_2:MLAN 0", ""},
        {"I_C_2:MLAN 8, \"030A017F\"", "8,\"030A017F\""},
        {"I_C_2:MLAN   8,\"030A017F\"", "8,\"030A017F\""},
        {"I_C_2:MLAN 8", ""},                    // count but no data
        {"I_C_2:MLAN 4, \"030A017F\"", "4,\"030A\""}, // cut at the count
        {"I_C_3:MLAN 4, \"0100\"", "I_C_3:MLAN 4, \"0100\""}, // another channel's header: as it is
        {"", ""},
    };
    // With channel 2 selected, a reply headed I_C_2:MLAN is reduced to count and quoted data, cut
    // to count characters, and a bare count gives empty text. A reply with another channel's
    // header, or with no header, comes back as it is.
    deviceState().SelectedAmplifier = 1;
    deviceState().SelectedChannel = 2;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.reply);
        // port.Input() takes any leftover, so each row's reply is read alone.
        port.Input();
        port.deliver(std::string(r.reply) + "\n");
        EXPECT_EQ(device::Mlan_Answer(), r.answer);
    }
}

TEST_F(TransportTest, MlanTransactionSendsPayloadThenQuery)
{
    deviceState().SelectedAmplifier = 2;
    deviceState().SelectedChannel = 1;
    answerLines([](const std::string& l) { return l == "I_C_1:MLAN?" ? std::string("I_C_1:MLAN 8, \"040A017F\"\n") : std::string(); });
    EXPECT_EQ(device::Mlan_Transaction("0A0201FF85"), "8,\"040A017F\"");
    // The payload line goes first and the MLAN? query second; the result is the query's reply in
    // count-and-data form.
    EXPECT_EQ(far.received, "I_C_1:MLAN 12, \"050A0201FF85\"\nI_C_1:MLAN?\n");
}

// The far end goes as a pulled adapter does, mid-reply, and comes back.
TEST_F(TransportTest, HungUpLineEndsTheExchangeAtOnceAndASendOpensItAgain)
{
    platform::ScriptedMessageBox box;
    platform::ScopedMessageBox boxScope{box};
    answerLines([](const std::string& l) { return l == "conf?" ? "0000101,Type 6180,1,0,0,2,0,0,4\n" : ""; });
    far.charInterval = 1ms;
    platform::FaultLine line(far);
    platform::FaultLine::Rule pull;
    pull.fault = platform::FaultLine::Fault::HangUp;
    pull.afterHost = "conf?\n";
    pull.skip = 6;
    line.add(pull);
    port.attach(&line);
    port.setPortOpen(false);
    // The port is reopened as Com4, so the message below names that port.
    port.setCommPort(4);
    ASSERT_TRUE(port.setPortOpen(true));

    device::Pelox_Send("conf?");
    mark();
    EXPECT_EQ(device::Pelox_Receive(10000), "");
    // The hang-up ends the receive within 20 ms instead of the 10000 ms timeout, closes the port
    // and shows one message; lineFaults counts it.
    EXPECT_LT(sinceMarkMs(), 20);
    EXPECT_FALSE(port.PortOpen());
    ASSERT_EQ(box.prompts().size(), 1u);
    EXPECT_EQ(box.prompts()[0], "The amplifier line on Com4 stopped answering: the line hung up.\r\n"
                                "Check the cable and the adapter, then read again (Configuration > Read).");
    EXPECT_EQ(device::lineFaults(), 1);

    // While it is gone, every exchange ends at once, and no further message comes.
    mark();
    device::Pelox_Send("conf?");
    EXPECT_EQ(device::Pelox_Receive(10000), "");
    EXPECT_EQ(device::Pelox_Receive_Count(7, 300), "");
    EXPECT_FALSE(device::Pelox_Assign_Address(1));
    // While the port is closed, sends, receives and address assignment all return at once, with no
    // virtual time passing and no second message.
    EXPECT_EQ(sinceMarkMs(), 0);
    EXPECT_EQ(box.prompts().size(), 1u);

    // Plugged back: the next send opens the port.
    line.plugBack();
    // After plugBack the next send reopens the port, and the exchange works again without a new
    // message.
    device::Pelox_Send("conf?");
    EXPECT_TRUE(port.PortOpen());
    EXPECT_EQ(device::Pelox_Receive(10000), "0000101,Type 6180,1,0,0,2,0,0,4");
    EXPECT_EQ(box.prompts().size(), 1u);
}

TEST(TransportWithoutPort, SilentLine)
{
    platform::VirtualClock vclock;
    platform::ScopedClock scoped(vclock);
    testing_support::FreshState<device::resetDeviceLayer> fresh;
    // With no port set, send, receive and assign give empty text or false.
    ASSERT_EQ(device::peloxPort(), nullptr);
    device::Pelox_Send("conf?");
    EXPECT_EQ(device::Pelox_Receive(200), "");
    EXPECT_FALSE(device::Pelox_Assign_Address(1));

    platform::MemorySerialPort closed;
    platform::ScopedHook<platform::SerialPort*> closedPort{&device::setPeloxPort, &closed};
    device::Pelox_Send("conf?");
    // A port that was never opened gets nothing written.
    EXPECT_EQ(closed.written(), "");
    EXPECT_EQ(device::Pelox_Receive(10), "");
}

} // namespace
