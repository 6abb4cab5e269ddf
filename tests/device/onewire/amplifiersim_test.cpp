// The amplifier branch against the simulated amplifier chain on an in-memory line:
// search passes, device jobs, the lines sent and what went over the channel's bus.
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
#include "sim/onewire/simscratcheeprom.h"
#include "tests/device/onewire/mlanfake.h"
#include "sim/amplifier/amplifierchain.h"
#include "tests/device/onewire/simbus.h"
#include "tests/support/freshstate.h"
#include "tests/support/virtualservices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

using namespace device;
using platform::sim::RomCode;
using testing_support::busText;
using testing_support::mlanLine;
using Lines = std::vector<std::string>;

namespace {

// Fixture that puts a simulated amplifier chain behind an in-memory serial port and hooks that
// port into the Pelox transport, so the device layer's amplifier branch talks to the simulation.
// The message box and the other virtual services come from VirtualServices.
class AmplifierSim : public ::testing::Test, protected testing_support::VirtualServices {
protected:
    // Selects amplifier 1, channel 2 with amp addressing on, which is the multi-drop setup.
    // SingleNodeChannel later calls make again and turns addressing off.
    void SetUp() override
    {
        DeviceState& ds = deviceState();
        ds.InterfaceType = device::InterfaceType::AmplifierLink;
        ds.SelectedAmplifier = 1;
        ds.SelectedChannel = 2;
        ds.AmpAddressing = true;
        make(platform::sim::MasterMode::MultiDrop);
    }

    // Builds or rebuilds the chain with the given master mode on the selected channel, so a test
    // can call it a second time to switch modes. The steps run in a fixed order: release the
    // transport's hook, close the port, replace the chain, attach the new chain, reopen the port,
    // hook it in again.
    void make(platform::sim::MasterMode mode)
    {
        portHook.reset();
        port.setPortOpen(false);
        platform::sim::AmplifierSimConfig config;
        config.amplifiers[0].channels[1].master = mode;
        chain = std::make_unique<platform::sim::AmplifierChain>(config);
        port.attach(chain.get());
        ASSERT_TRUE(port.setPortOpen(true));
        portHook.emplace(&setPeloxPort, &port);
    }
    // Network of the channel the device state selects. Nodes added or removed here are what that
    // channel's master sees.
    platform::sim::SimNetwork& net() { return chain->amplifier(1).channel(2).network(); }
    // The lines the chain received, the ":MLAN?" queries left out.
    Lines commands() const
    {
        Lines out;
        for (const auto& l : chain->lines())
            if (l.find(":MLAN?") == std::string::npos)
                out.push_back(l);
        return out;
    }

    // Runs one search pass through uLAN_FindNext until it reports done, capped at 20 calls, and
    // returns the ids sorted. *steps counts every call, including the final one that reports done.
    // So N nodes take N + 1 steps: 1 for an empty channel, 4 for three nodes.
    Lines pass(int* steps)
    {
        Lines ids;
        bool found = false, done = false;
        *steps = 0;
        while (!done && *steps < 20) {
            std::string id;
            int family;
            uLAN_FindNext(found, done, id, family);
            if (found)
                ids.push_back(id);
            ++*steps;
        }
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    testing_support::FreshState<resetDeviceLayer> fresh;
    platform::MemorySerialPort port;
    std::unique_ptr<platform::sim::AmplifierChain> chain;
    // Declared after port and chain, so it is destroyed before them and the transport lets go of
    // the port first.
    std::optional<platform::ScopedHook<platform::SerialPort*>> portHook;
};

// Hex of the ROM bytes in the order they go over the bus, family code first and CRC last. That is
// the reverse of nodeId, and the amplifier's select line carries this order.
std::string busOrder(const RomCode& r)
{
    std::string s;
    for (auto b : r.bytes)
        s += core::ByteToHex2(b);
    return s;
}

} // namespace

// Nodes are plugged and unplugged between passes on the same channel, so each pass must reflect
// the current population.
TEST_F(AmplifierSim, MultiDropPassesWithPlugging)
{
    const RomCode a = RomCode::make(0x23, 0x000000000A01);
    const RomCode b = RomCode::make(0x2D, 0x000000000B02);
    const RomCode c = RomCode::make(0x14, 0x000000000C03);
    int steps = 0;

    EXPECT_EQ(pass(&steps), Lines{});
    EXPECT_EQ(steps, 1);
    // An empty pass sends exactly two lines: one search line on channel 2 and its ":MLAN?" query.
    EXPECT_EQ(chain->lines(), (Lines{mlanLine(2, "8081000085"), "I_C_2:MLAN?"}));

    net().addNode(platform::sim::makeNode(a));
    EXPECT_EQ(pass(&steps), Lines{a.nodeId()});
    EXPECT_EQ(steps, 2);

    net().addNode(platform::sim::makeNode(b));
    net().addNode(platform::sim::makeNode(c));
    Lines three = {a.nodeId(), b.nodeId(), c.nodeId()};
    std::sort(three.begin(), three.end());
    EXPECT_EQ(pass(&steps), three);
    EXPECT_EQ(steps, 4);

    net().removeNode(b);
    Lines two = {a.nodeId(), c.nodeId()};
    std::sort(two.begin(), two.end());
    EXPECT_EQ(pass(&steps), two);
    EXPECT_EQ(steps, 3);
    // No step of any pass put up a message box.
    EXPECT_TRUE(box.shown.empty());
}

// Reads the whole 512-byte memory of a DS2433 through the multi-drop master, then checks the data,
// the exact lines the chain received and the start of the bus traffic.
TEST_F(AmplifierSim, ReadJobOnAMultiDropChannel)
{
    const RomCode r = RomCode::make(0x23, 0x0000AABBCCDD);
    auto node = std::make_shared<platform::sim::SimDs2433>(r);
    // Each byte holds its address times three, truncated to 8 bits: address 100 holds 300 mod 256
    // = 44 (2Ch).
    for (std::size_t i = 0; i < node->memory().size(); ++i)
        node->memory()[i] = static_cast<std::uint8_t>(i * 3);
    net().addNode(node);
    // Cleared after plugging, so the bus text checked below starts with this job's own traffic.
    net().clearTranscript();

    ASSERT_TRUE(uLAN_SelectNode_Access(r.nodeId()));
    MemImage cmd;
    // Element 0 is never sent. Block_IO(cmd, true, 1, 3) writes elements 1..3: the Read Memory
    // command F0h and address 0000h.
    cmd.Data = {0, 0xF0, 0x00, 0x00};
    Block_IO(cmd, true, 1, 3);
    MemImage mi;
    mi.Pages = 16;
    mi.PageSize = 32;
    // 16 pages of 32 bytes give the 512 bytes read into Data[1..512].
    mi.dimension();
    Block_IO(mi, false, 1, 512);
    uLAN_End();
    EXPECT_FALSE(oneWireState().IoError);
    for (int i = 1; i <= 512; ++i)
        ASSERT_EQ(mi.Data[static_cast<std::size_t>(i)], static_cast<std::uint8_t>((i - 1) * 3)) << i;
    // Writing a block reads back what the line carried, and for command bytes that is the bytes
    // themselves, so cmd comes back unchanged.
    EXPECT_EQ(cmd.Data, (ByteArray{0, 0xF0, 0x00, 0x00}));

    // Lines: select, command block, 13 read chunks (12 x 41 + 20), the end.
    const Lines cmds = commands();
    ASSERT_EQ(cmds.size(), 16u);
    // The select line carries the ROM in bus order, not in nodeId order.
    EXPECT_EQ(cmds[0], mlanLine(2, "0008" + busOrder(r) + "82"));
    EXPECT_EQ(cmds[1], mlanLine(2, "0A0403F0000085"));
    // cmds[2] through cmds[13] are the 41-byte chunks, so cmds[14] is the 20-byte tail.
    EXPECT_EQ(cmds[2], mlanLine(2, "0A012985"));
    EXPECT_EQ(cmds[14], mlanLine(2, "0A011485"));
    EXPECT_EQ(cmds[15], "MLAN OFF");

    const std::string bus = busText(net());
    // rfind from position 0 only matches at the start. This checks that the bus text begins with
    // "R", Match ROM 55h, the ROM bytes, the command and the first two reads. "FF/00" means FFh
    // written and 00h read, matching memory bytes 0 and 1, which hold 00h and 03h.
    EXPECT_EQ(bus.rfind("R 55 " + [&] {
        std::string s;
        for (auto b : r.bytes)
            s += (s.empty() ? "" : " ") + core::ByteToHex2(b);
        return s;
    }() + " F0 00 00 FF/00 FF/03", 0), 0u);
}

// Exercises the master's shortest replies: single Touch_Byte calls, a one-byte block and a single
// bit.
TEST_F(AmplifierSim, ShortRepliesFromTheMaster)
{
    const RomCode r = RomCode::make(0x2D, 0x000000000077);
    auto node = std::make_shared<platform::sim::SimDs2431>(r);
    node->memory()[0] = 0x5C;
    net().addNode(node);

    ASSERT_TRUE(uLAN_SelectNode_Access(r.nodeId()));
    // Command bytes are not driven by the node, so each comes back as written.
    EXPECT_EQ(Touch_Byte(0xF0), 0xF0);
    EXPECT_EQ(Touch_Byte(0x00), 0x00);
    EXPECT_EQ(Touch_Byte(0x00), 0x00);
    MemImage mi;
    // Two elements, because index 0 is never used.
    mi.Data.assign(2, 0);
    Block_IO(mi, false, 1, 1);  // a one-byte read: the shortest block reply
    EXPECT_EQ(mi.Data[1], 0x5C);
    EXPECT_EQ(Touch_Bit(1), 1);
    uLAN_End();
    EXPECT_FALSE(oneWireState().IoError);
}

// On a single-node channel without amp addressing, the search is driven by SingleNodeToggle. A
// present node is found by one step, and the next step reports done.
TEST_F(AmplifierSim, SingleNodeChannel)
{
    make(platform::sim::MasterMode::SingleNode);
    DeviceState& ds = deviceState();
    ds.AmpAddressing = false;
    ds.SingleNodeToggle = true;
    const RomCode r = RomCode::make(0x14, 0x000000000123);
    net().addNode(platform::sim::makeNode(r));

    bool found, done;
    std::string id;
    int family;
    EXPECT_TRUE(*uLAN_FindNext(found, done, id, family));
    EXPECT_EQ(id, r.nodeId());
    EXPECT_EQ(family, 0x14);
    EXPECT_FALSE(*uLAN_FindNext(found, done, id, family));
    EXPECT_TRUE(done);

    net().removeNode(r);
    // The toggle is set again before the next pass. With the channel empty, the step returns false
    // and reports neither found nor done, unlike the multi-drop channel, whose empty pass ends
    // with done in one step.
    ds.SingleNodeToggle = true;
    EXPECT_FALSE(*uLAN_FindNext(found, done, id, family));
    EXPECT_FALSE(found);
    EXPECT_FALSE(done);

    net().addNode(platform::sim::makeNode(r));
    // Counts the earlier lines so that only this job's lines are compared.
    const std::size_t before = commands().size();
    EXPECT_TRUE(uLAN_SelectNode_Access(r.nodeId()));
    MemImage cmd;
    cmd.Data = {0, 0x66, 0x00, 0xFF};
    Block_IO(cmd, true, 1, 3);
    uLAN_End();
    EXPECT_EQ(cmd.Data[3], 0xFF);  // status of an unlocked register
    const Lines all = commands();
    const Lines job(all.begin() + static_cast<long>(before), all.end());
    // No ROM code goes out on a single-node channel. The job is a select line without the ROM, the
    // command block and MLAN OFF, whereas the multi-drop select line carries busOrder(r).
    EXPECT_EQ(job, (Lines{mlanLine(2, "800A0201CC"), mlanLine(2, "0A04036600FF85"), "MLAN OFF"}));
    EXPECT_FALSE(oneWireState().IoError);
}

TEST_F(AmplifierSim, RomIdsThatFailTheirCrcAreNotFound)
{
    // Multi-drop: a node whose ROM bytes fail their CRC8, as bit errors leave them.
    RomCode bad = RomCode::make(0x2D, 0x000000000B02);
    // Byte 7 is the CRC8 over bytes 0..6, so flipping its low bit makes the ROM fail its check
    // while family and serial stay intact.
    bad.bytes[7] ^= 0x01;
    net().addNode(platform::sim::makeNode(bad));
    int steps = 0;
    // Such a node is left out of the pass altogether rather than reported with a wrong id.
    EXPECT_EQ(pass(&steps), Lines{});

    // Single node: a bit of the Read ROM answer flipped on the channel's line.
    make(platform::sim::MasterMode::SingleNode);
    DeviceState& ds = deviceState();
    ds.AmpAddressing = false;
    const RomCode r = RomCode::make(0x14, 0x000000000123);
    net().addNode(platform::sim::makeNode(r));
    bool found = true, done = false;
    std::string id;
    int family = 0;
    // First comes a step with one bit of the Read ROM answer flipped, which finds nothing but does
    // not end the pass. Then a clean step on the same channel finds the node.
    for (const bool flip : {true, false}) {
        ds.SingleNodeToggle = true;
        if (flip)
            net().flipBitAfter(8 + 20);  // ROM bit 19, after the 33h command's slots
        uLAN_FindNext(found, done, id, family);
        EXPECT_EQ(found, !flip);
        EXPECT_FALSE(done);
    }
    // id holds what the clean step reported.
    EXPECT_EQ(id, r.nodeId());
}

// With channel 0 selected, every step returns false and done at once, whether addressing is on or
// off and whether amplifier 1 or 0 is selected. The virtual clock does not move, and the chain
// receives no line at all.
TEST_F(AmplifierSim, ScanWithoutAChannelSendsNothingAndTakesNoTime)
{
    net().addNode(platform::sim::makeNode(RomCode::make(0x23, 0x000000000A01)));
    DeviceState& ds = deviceState();
    for (const bool addressing : {true, false}) {
        for (const int amplifier : {1, 0}) {
            ds.AmpAddressing = addressing;
            ds.SelectedAmplifier = amplifier;
            ds.SelectedChannel = 0;
            const auto start = platform::clock().now();
            bool found = true, done = false;
            std::string id;
            int family = 0;
            EXPECT_FALSE(*uLAN_FindNext(found, done, id, family));
            EXPECT_FALSE(found);
            EXPECT_TRUE(done);
            EXPECT_EQ(platform::clock().now(), start);
        }
    }
    EXPECT_TRUE(chain->lines().empty());
}
