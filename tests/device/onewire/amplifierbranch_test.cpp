// The amplifier branch of the 1-Wire access: the exact ":MLAN" lines of each
// operation and the reading of the replies, against a scripted amplifier line.
#include "device/onewire/byteio.h"
#include "device/onewire/onewirestate.h"
#include "device/onewire/session.h"

#include "core/base/trace.h"
#include "device/base/devicestate.h"
#include "device/amplink/peloxtransport.h"
#include "device/state/devicelayer.h"
#include "platform/base/clock.h"
#include "platform/base/messagebox.h"
#include "platform/base/scopedhook.h"
#include "tests/device/onewire/mlanfake.h"
#include "tests/support/freshstate.h"
#include "tests/support/virtualservices.h"

#include <gtest/gtest.h>

using namespace device;
using testing_support::mlanLine;
using Lines = std::vector<std::string>;

namespace {

// A search reply that reports a node: count byte, reset and search records, the ROM
// register record with the ROM in bus order.
std::string foundReply(const std::string& busRom) { return "30,\"0E800081000008" + busRom + "\""; }

// Each test starts on the amplifier link with amplifier 1, channel 3 and amplifier addressing on.
// The MlanFake records every line sent in lines and answers queries from replies in order. When no
// reply is queued, the tests read the result as an empty reply.
class AmplifierBranch : public ::testing::Test, protected testing_support::VirtualServices {
protected:
    // SetUp runs before each test. Opening the port must succeed or the test stops, since every
    // line below goes through it.
    void SetUp() override
    {
        DeviceState& ds = deviceState();
        ds.InterfaceType = device::InterfaceType::AmplifierLink;
        ds.SelectedAmplifier = 1;
        ds.SelectedChannel = 3;
        ds.AmpAddressing = true;
        ASSERT_TRUE(port.setPortOpen(true));
    }

    // Lines of a transaction: the payload line and the query.
    Lines tx(const std::string& payload) const { return {mlanLine(3, payload), "I_C_3:MLAN?"}; }

    testing_support::FreshState<resetDeviceLayer> fresh;
    // Members are built in declaration order and destroyed in reverse. amp exists before port
    // takes its address, and port before portHook hands it to setPeloxPort, so the hook goes away
    // before the port and fake it points at.
    testing_support::MlanFake amp;
    platform::MemorySerialPort port{&amp};
    platform::ScopedHook<platform::SerialPort*> portHook{&setPeloxPort, &port};
};

} // namespace

TEST_F(AmplifierBranch, LineFormatOfTheSearchPayload)
{
    // A 5-byte payload gets its count byte 05 in front, and 12 is the length of "058081000085" in
    // hex characters.
    EXPECT_EQ(mlanLine(3, "8081000085"), "I_C_3:MLAN 12, \"058081000085\"");
    bool found, done;
    std::string id;
    int family;
    // No reply is queued, so only the two lines sent are checked here, not the outcome.
    uLAN_FindNext(found, done, id, family);
    EXPECT_EQ(amp.lines, (Lines{"I_C_3:MLAN 12, \"058081000085\"", "I_C_3:MLAN?"}));
}

// One search reply and what uLAN_FindNext must give for it: its return value and the found, done,
// id and family outputs.
struct SearchRow {
    const char* name;
    std::string reply;
    bool result, found, done;
    std::string id;
    int family;
};

class MultiDropSearch : public AmplifierBranch, public ::testing::WithParamInterface<SearchRow> {};

TEST_P(MultiDropSearch, ReplyDecidesFoundAndDone)
{
    const SearchRow& r = GetParam();
    amp.replies.push_back(r.reply);
    // The outputs start with stale values so that each expected value shows the call wrote it.
    bool found = true, done = true;
    std::string id = "stale";
    int family = 99;
    const std::optional<bool> result = uLAN_FindNext(found, done, id, family);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, r.result);
    EXPECT_EQ(found, r.found);
    EXPECT_EQ(done, r.done);
    EXPECT_EQ(id, r.id);
    EXPECT_EQ(family, r.family);
    EXPECT_EQ(amp.lines, tx("8081000085"));
}

// In found replies the id is the bus-order ROM reversed and upper-cased, and the family is the
// first bus byte. For example, "2d01020304050657" gives "570605040302012D" and 45, which is 0x2D.
// The one_digit_count row shows the decimal count before the comma is not matched against the
// payload: 9 stands before 26 hex characters and the node is still found.
INSTANTIATE_TEST_SUITE_P(
    Replies, MultiDropSearch,
    ::testing::Values(
        SearchRow{"found", foundReply("100102030405067B"), true, true, false, "7B06050403020110", 16},
        SearchRow{"found_lower_case_id", foundReply("2d01020304050657"), true, true, false, "570605040302012D", 45},
        // ROM bytes that fail their CRC8 (bit errors on the channel's line): not found.
        SearchRow{"rom_crc_failed_ends_the_pass", foundReply("10010203040506A7"), false, false, true, "", 0},
        SearchRow{"rom_of_zeros_ends_the_pass", foundReply("0000000000000000"), false, false, true, "", 0},
        SearchRow{"done", "12,\"0580008101\"", false, false, true, "", 0},
        SearchRow{"done_8004_whatever_follows", "28,\"0C8004810010010203040506A7\"", false, false, true, "", 0},
        // Neither a node nor the end: the pass ends rather than searching for ever.
        SearchRow{"empty_reply_ends_the_pass", "", false, false, true, "", 0},
        SearchRow{"unrecognised_reply_ends_the_pass", "12,\"0512345678\"", false, false, true, "", 0},
        SearchRow{"found_without_an_id_ends_the_pass", "12,\"0580008100\"", false, false, true, "", 0},
        SearchRow{"one_digit_count", "9,\"0C80008100100102030405067B\"", true, true, false, "7B06050403020110", 16}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AmplifierBranch, MultiDropSearchPassOverThreeNodes)
{
    const char* roms[] = {"100102030405067B", "2D11121314151673", "23222324252627D2"};
    for (const char* rom : roms)
        amp.replies.push_back(foundReply(rom));
    amp.replies.push_back("12,\"0580008101\"");

    std::vector<std::string> ids;
    bool found = false, done = false;
    int steps = 0;
    // The limit of 10 steps only stops a runaway loop. Four steps mean one call per node plus one
    // that ends the pass.
    while (!done && steps < 10) {
        std::string id;
        int family;
        uLAN_FindNext(found, done, id, family);
        if (found)
            ids.push_back(id);
        ++steps;
    }
    EXPECT_EQ(steps, 4);
    // Each id is its ROM reversed, e.g. "2D11121314151673" becomes "731615141312112D".
    EXPECT_EQ(ids, (Lines{"7B06050403020110", "731615141312112D", "D227262524232223"}));
}

TEST_F(AmplifierBranch, NoAmplifierSelectedEndsAMultiDropPass)
{
    // With amplifier 0 the call still returns a value, false, rather than none as for an unknown
    // interface type.
    deviceState().SelectedAmplifier = 0;
    bool found, done;
    std::string id;
    int family;
    EXPECT_FALSE(*uLAN_FindNext(found, done, id, family));
    EXPECT_FALSE(found);
    EXPECT_TRUE(done);
    // Nothing goes out: there is no amplifier to search through.
    EXPECT_TRUE(amp.lines.empty());
}

TEST_F(AmplifierBranch, SingleNodeScanAlternates)
{
    DeviceState& ds = deviceState();
    ds.AmpAddressing = false;
    ds.SingleNodeToggle = true;
    // The count 0D covers the 13 bytes that follow. Their last 8 are the ROM, read back as id
    // "7B06050403020110".
    const std::string node = "28,\"0D80000A0933100102030405067B\"";
    for (int i = 0; i < 3; ++i)
        amp.replies.push_back(node);

    bool found, done;
    std::string id;
    int family;
    EXPECT_TRUE(*uLAN_FindNext(found, done, id, family));
    EXPECT_TRUE(found);
    EXPECT_FALSE(done);
    EXPECT_EQ(id, "7B06050403020110");
    EXPECT_EQ(family, 0x10);

    EXPECT_FALSE(*uLAN_FindNext(found, done, id, family));
    EXPECT_FALSE(found);
    EXPECT_TRUE(done);
    EXPECT_EQ(id, "");

    EXPECT_TRUE(*uLAN_FindNext(found, done, id, family));  // flag not reset: reports again
    // Three calls leave six lines, and the first is the single-node payload rather than the
    // multi-drop search payload.
    EXPECT_EQ(amp.lines.size(), 6u);
    EXPECT_EQ(amp.lines[0], mlanLine(3, "800A02093385"));
}

TEST_F(AmplifierBranch, SingleNodeScanRejectsTheAllOnesReply)
{
    DeviceState& ds = deviceState();
    ds.AmpAddressing = false;
    ds.SingleNodeToggle = true;
    // An all-ones reply gives no node but, unlike a multi-drop pass, leaves done false, so the
    // scan goes on.
    amp.replies.push_back("28,\"FFFFFFFFFFFFFFFFFFFFFFFFFFFF\"");
    bool found, done;
    std::string id;
    int family;
    EXPECT_FALSE(*uLAN_FindNext(found, done, id, family));
    EXPECT_FALSE(found);
    EXPECT_FALSE(done);

    // Without an amplifier nothing is sent and every step ends the scan.
    ds.SelectedAmplifier = 0;
    // sent keeps the count, so the check below shows the two calls sent nothing.
    const std::size_t sent = amp.lines.size();
    EXPECT_FALSE(*uLAN_FindNext(found, done, id, family));
    EXPECT_TRUE(done);
    EXPECT_FALSE(*uLAN_FindNext(found, done, id, family));
    EXPECT_TRUE(done);
    EXPECT_EQ(amp.lines.size(), sent);
}

TEST_F(AmplifierBranch, OtherInterfaceTypeDoesNothingAndEndsThePass)
{
    deviceState().InterfaceType = device::InterfaceType::None;
    bool found = true, done = false;
    std::string id = "x";
    int family = 3;
    // No value at all means no branch ran. The outputs are still reset to not found, done, an
    // empty id and family 0.
    EXPECT_FALSE(uLAN_FindNext(found, done, id, family).has_value());
    EXPECT_FALSE(found);
    EXPECT_TRUE(done);
    EXPECT_EQ(id, "");
    EXPECT_EQ(family, 0);
    EXPECT_TRUE(amp.lines.empty());
}

TEST_F(AmplifierBranch, DeviceJobMultiDrop)
{
    // The first reply answers the select and the second the touched byte, whose last pair AA is
    // returned.
    amp.replies = {"26,\"0C000810010203040506A78200\"", "8,\"030A01AA\""};
    EXPECT_TRUE(uLAN_SelectNode_Access("A706050403020110"));
    EXPECT_EQ(Touch_Byte(0xCC), 0xAA);
    uLAN_Access();
    uLAN_End();
    // The select carries the id back in bus order: "A706050403020110" as 10 01 02 03 04 05 06 A7.
    // uLAN_Access sends 82 with no query, and uLAN_End turns the link off.
    EXPECT_EQ(amp.lines, (Lines{mlanLine(3, "000810010203040506A782"), "I_C_3:MLAN?", mlanLine(3, "0A0201CC85"),
                                "I_C_3:MLAN?", mlanLine(3, "82"), "MLAN OFF"}));
    // Spelled out once: 11 payload bytes get count 0B and a length of 24 characters.
    EXPECT_EQ(amp.lines[0], "I_C_3:MLAN 24, \"0B000810010203040506A782\"");
    EXPECT_FALSE(oneWireState().IoError);
}

TEST_F(AmplifierBranch, DeviceJobSingleNode)
{
    deviceState().AmpAddressing = false;
    EXPECT_TRUE(uLAN_SelectNode_Access("A706050403020110"));
    uLAN_Access();
    uLAN_End();
    // Without amplifier addressing, select and access each send the same payload with no query, so
    // no replies are queued.
    EXPECT_EQ(amp.lines, (Lines{mlanLine(3, "800A0201CC"), mlanLine(3, "800A0201CC"), "MLAN OFF"}));
}

TEST_F(AmplifierBranch, TouchByteReadsTheLastPairBeforeTheQuote)
{
    amp.replies = {"8,\"030A017F\"", "", "3,\"7"};
    // 7F is the last whole pair before the quote, so 127.
    EXPECT_EQ(Touch_Byte(0xFF), 127);
    EXPECT_FALSE(oneWireState().IoError);
    EXPECT_EQ(Touch_Byte(0xFF), 0);  // empty reply
    EXPECT_TRUE(oneWireState().IoError);
    oneWireState().IoError = false;
    EXPECT_EQ(Touch_Byte(0x01), 0);  // no whole pair
    EXPECT_TRUE(oneWireState().IoError);
    // commands() holds one payload line per call, each ending in 85, without the query lines.
    EXPECT_EQ(amp.commands(), (Lines{mlanLine(3, "0A0201FF85"), mlanLine(3, "0A0201FF85"), mlanLine(3, "0A02010185")}));
}

TEST_F(AmplifierBranch, TouchBitReadsTheLastByteBeforeTheQuote)
{
    // Records: count, 09, bit count, the bits read; or the bit alone.
    amp.replies = {"8,\"03090101\"", "8,\"03090100\"", "2,\"01\"", ""};
    EXPECT_EQ(Touch_Bit(1), 1);
    EXPECT_EQ(Touch_Bit(1), 0);
    // A reply holding only the bit, "01", is read like the full record.
    EXPECT_EQ(Touch_Bit(1), 1);
    EXPECT_FALSE(oneWireState().IoError);
    EXPECT_EQ(Touch_Bit(0), 0);
    EXPECT_TRUE(oneWireState().IoError);
    EXPECT_EQ(amp.commands()[0], mlanLine(3, "0902010185"));
    // The bit sent sits before the trailing 85: 01 for Touch_Bit(1), 00 for Touch_Bit(0).
    EXPECT_EQ(amp.commands()[3], mlanLine(3, "0902010085"));
}

TEST_F(AmplifierBranch, BlockWriteOf32BytesIsOnePayload)
{
    MemImage mi;
    mi.Data.assign(33, 0);
    std::string data;
    for (int i = 1; i <= 32; ++i) {
        mi.Data[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
        data += core::ByteToHex2(static_cast<unsigned>(i));
    }
    std::string back;
    for (int i = 1; i <= 32; ++i)
        back += core::ByteToHex2(static_cast<unsigned>(0x80 + i));
    // The count 22 is 34 bytes: the echo 0A 20, then 32 bytes read back, 0x81 to 0xA0. 70 is its
    // length in characters.
    amp.replies.push_back("70,\"220A20" + back + "\"");
    Block_IO(mi, true, 1, 32);
    ASSERT_EQ(amp.commands().size(), 1u);
    // 21 is one more than the 32 data bytes given by 20, as 04 is for 3 bytes below.
    EXPECT_EQ(amp.commands()[0], mlanLine(3, "0A2120" + data + "85"));
    // The bytes read back replace the written ones in the image.
    EXPECT_EQ(mi.Data[1], 0x81);
    EXPECT_EQ(mi.Data[32], 0xA0);
    EXPECT_FALSE(oneWireState().IoError);
}

TEST_F(AmplifierBranch, BlockWriteReplyWithoutTheEchoKeepsTheSentBytes)
{
    MemImage mi;
    mi.Data = {0, 0x66, 0x00, 0xFF};
    amp.replies.push_back("8,\"0A0366\"");  // "0A03" only before position 7
    Block_IO(mi, true, 1, 3);
    EXPECT_EQ(amp.commands()[0], mlanLine(3, "0A04036600FF85"));
    EXPECT_EQ(mi.Data, (ByteArray{0, 0x66, 0x00, 0xFF}));
    // With no echo found, the sent bytes stay in place and IoError is set.
    EXPECT_TRUE(oneWireState().IoError);
}

TEST_F(AmplifierBranch, BlockWriteEchoMustStartOnAWholeByte)
{
    MemImage mi;
    mi.Data = {0, 0x66};
    // "0A01" appears only across byte boundaries (B0 A0 1F): no echo.
    amp.replies.push_back("14,\"05B0A01F22\"");
    Block_IO(mi, true, 1, 1);
    EXPECT_EQ(mi.Data, (ByteArray{0, 0x66}));
    EXPECT_TRUE(oneWireState().IoError);

    oneWireState().IoError = false;
    amp.replies.push_back("14,\"05B00A0122\"");  // the echo as the second byte after the count
    Block_IO(mi, true, 1, 1);
    // The byte after the echo, 22, is taken as the byte read back.
    EXPECT_EQ(mi.Data, (ByteArray{0, 0x22}));
    EXPECT_FALSE(oneWireState().IoError);
}

TEST_F(AmplifierBranch, BlockWriteOf33BytesIsRefused)
{
    MemImage mi;
    mi.Data.assign(34, 0x42);
    Block_IO(mi, true, 1, 33);
    const std::string text = "Error page too large for write, please report error - job canceled";
    // The refusal goes both to the message box and to the trace, and nothing goes out. With the
    // 32-byte write above, this puts the limit at 32 bytes per write payload.
    EXPECT_EQ(box.prompts(), (Lines{text}));
    EXPECT_EQ(trace.lines, (Lines{text}));
    EXPECT_TRUE(amp.lines.empty());
    EXPECT_EQ(mi.Data, ByteArray(34, 0x42));
}

TEST_F(AmplifierBranch, BlockReadChunksOf41Bytes)
{
    struct Row {
        int first, last;
        Lines payloads;
    };
    // A read asks for at most 41 bytes (29 hex) per payload. 42 bytes become 41 plus 1, and 128
    // become three times 41 plus 5.
    const Row rows[] = {
        {1, 41, {"0A012985"}},
        {1, 42, {"0A012985", "0A010185"}},
        {1, 128, {"0A012985", "0A012985", "0A012985", "0A010585"}},
    };
    for (const Row& r : rows) {
        amp.lines.clear();
        MemImage mi;
        // Filled with 0x55 so that the 0 checked below shows the empty replies overwrote it.
        mi.Data.assign(static_cast<std::size_t>(r.last) + 1, 0x55);
        Block_IO(mi, false, r.first, r.last);
        Lines expected;
        for (const auto& p : r.payloads)
            expected.push_back(mlanLine(3, p));
        EXPECT_EQ(amp.commands(), expected) << r.last;
        EXPECT_EQ(mi.Data[1], 0);  // empty replies give 0 bytes
        EXPECT_TRUE(oneWireState().IoError);
    }
}

TEST_F(AmplifierBranch, BlockReadTakesTheBytesAfterTheHeader)
{
    MemImage mi;
    mi.Data.assign(4, 0);
    amp.replies = {"12,\"050A03112233\"", "8,\"030A01AB\""};
    Block_IO(mi, false, 1, 3);
    EXPECT_EQ(mi.Data, (ByteArray{0, 0x11, 0x22, 0x33}));
    EXPECT_FALSE(oneWireState().IoError);
    Block_IO(mi, false, 2, 2);  // one byte: a one-digit count
    EXPECT_EQ(mi.Data, (ByteArray{0, 0x11, 0xAB, 0x33}));
    EXPECT_FALSE(oneWireState().IoError);

    // The short reply's one byte is kept, the missing two become 0, and IoError is set.
    amp.replies = {"8,\"050A0311\""};  // two bytes short
    Block_IO(mi, false, 1, 3);
    EXPECT_EQ(mi.Data, (ByteArray{0, 0x11, 0x00, 0x00}));
    EXPECT_TRUE(oneWireState().IoError);

    // Replies of another frame: a count byte that is not the length, another record, a
    // record of another count, no closing quote.
    for (const char* reply : {"12,\"040A03112233\"", "12,\"050903112233\"", "12,\"050A02112233\"",
                              "11,\"050A03112233"}) {
        oneWireState().IoError = false;
        amp.replies = {reply};
        Block_IO(mi, false, 1, 3);
        EXPECT_TRUE(oneWireState().IoError) << reply;
    }
}

TEST_F(AmplifierBranch, BlockIoPageCoversOnePage)
{
    MemImage mi;
    mi.Pages = 4;
    mi.PageSize = 32;
    // The image is filled with 0xFF, so the bytes the read does not touch stay 0xFF.
    mi.dimension(0xFF);
    // Pages count from 1: page 3 covers Data[65] to Data[96], that is (3-1)*32+1 to 3*32. It takes
    // one read of 20 hex bytes, and the empty reply zeros just those.
    Block_IO_Page(mi, false, 3);
    EXPECT_EQ(amp.commands(), (Lines{mlanLine(3, "0A012085")}));
    EXPECT_EQ(mi.Data[64], 0xFF);
    EXPECT_EQ(mi.Data[65], 0x00);
    EXPECT_EQ(mi.Data[96], 0x00);
    EXPECT_EQ(mi.Data[97], 0xFF);
}

TEST_F(AmplifierBranch, StrongPullupDurationCodes)
{
    // Durations of 32 ms or less, negative and zero included, give code 80. 64, 128, 512 and 1024
    // give 81 to 84.
    const std::pair<int, const char*> rows[] = {{-5, "80"}, {0, "80"}, {10, "80"}, {32, "80"}, {64, "81"},
                                                {128, "82"}, {512, "83"}, {1024, "84"}};
    for (auto [ms, code] : rows) {
        amp.lines.clear();
        Strong_Pullup(ms);
        EXPECT_EQ(amp.commands(), (Lines{mlanLine(3, std::string("03010B") + code + "0300")})) << ms;
    }
    EXPECT_TRUE(box.shown.empty());

    amp.lines.clear();
    Strong_Pullup(256);
    EXPECT_EQ(box.prompts(), (Lines{"Delay, maybe posible but not implemented here"}));
    // 256 has no code, so a prompt is shown and the payload goes out without a code byte.
    EXPECT_EQ(amp.commands(), (Lines{mlanLine(3, "03010B0300")}));
}

TEST_F(AmplifierBranch, ACommandWithThePullupIsItsUsualPayloadThenThePullupPayload)
{
    MemImage mi;
    mi.Data = {0, 0x55, 0x40, 0x00, 0x1F};
    Block_IO_Pullup(mi, 1, 4, 5);
    Touch_Byte_Pullup(0x44, 1024);
    // Each command goes out as usual, followed by a pull-up payload: 5 ms gives code 80 and 1024
    // ms gives code 84.
    EXPECT_EQ(amp.commands(), (Lines{mlanLine(3, "0A05045540001F85"), mlanLine(3, "03010B800300"),
                                     mlanLine(3, "0A02014485"), mlanLine(3, "03010B840300")}));
    EXPECT_TRUE(box.shown.empty());

    amp.lines.clear();
    mi.Data.assign(34, 0x42);
    Block_IO_Pullup(mi, 1, 33, 5);  // too large: refused as a block write, no pull-up either
    EXPECT_EQ(box.prompts(), (Lines{"Error page too large for write, please report error - job canceled"}));
    EXPECT_TRUE(amp.lines.empty());
}

TEST_F(AmplifierBranch, ProgramByteIsRefused)
{
    int bits = 8;
    // The call returns 0 and only shows the prompt.
    EXPECT_EQ(Program_Byte(0x12, 0, 0, bits, 0), 0);
    EXPECT_EQ(box.prompts(), (Lines{"Function Program_Byte is not supported in Pelox"}));
    EXPECT_TRUE(amp.lines.empty());
}

TEST_F(AmplifierBranch, AnyInterfaceTypeButZeroTakesTheAmplifierBranch)
{
    // A type value of 7 still takes the amplifier path: the touched byte comes from the reply and
    // uLAN_End sends MLAN OFF.
    deviceState().InterfaceType = device::InterfaceType{7};
    amp.replies.push_back("8,\"030A0142\"");
    EXPECT_EQ(Touch_Byte(0x00), 0x42);
    uLAN_End();
    EXPECT_EQ(amp.lines.back(), "MLAN OFF");
}
